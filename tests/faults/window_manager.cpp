// faults_window_manager close PID
// faults_window_manager click PID X Y
//
// Does to the viewable top-level windows on $DISPLAY whose _NET_WM_PID is
// PID what a window manager and a user do: close asks them to close as a
// window's close button does (WM_DELETE_WINDOW); click presses and releases
// the left button at X, Y of the window. Exit code 0 when a window was
// there, 1 when there was none, 2 on a wrong call or without a display.

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct 释放
{
    void operator()(void *p) const { std::free(p); }
};
template<typename T>
using 回复 = std::unique_ptr<T, 释放>;

xcb_atom_t 原子(xcb_connection_t *c, const char *name)
{
    const 回复<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

void 关闭(xcb_connection_t *c, xcb_window_t w)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = 原子(c, "WM_PROTOCOLS");
    message.data.data32[0] = 原子(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
}

void 点击(xcb_connection_t *c, xcb_window_t root, xcb_window_t w, int16_t x, int16_t y)
{
    const 回复<xcb_translate_coordinates_reply_t> onRoot(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, x, y), nullptr));
    for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
        xcb_button_press_event_t button{};
        button.response_type = type;
        button.detail = 1; // the left button
        button.time = XCB_CURRENT_TIME;
        button.root = root;
        button.event = w;
        button.child = XCB_WINDOW_NONE;
        button.root_x = onRoot ? onRoot->dst_x : x;
        button.root_y = onRoot ? onRoot->dst_y : y;
        button.event_x = x;
        button.event_y = y;
        button.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
        button.same_screen = 1;
        xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&button));
    }
}

int main(int argc, char *argv[])
{
    const bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
    const bool click = argc == 5 && std::strcmp(argv[1], "click") == 0;
    if (!close && !click)
        return 2;
    const uint32_t pid = uint32_t(std::strtoul(argv[2], nullptr, 10));
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        return 2;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t netWmPid = 原子(c, "_NET_WM_PID");

    int asked = 0; // windows told
    const 回复<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    const xcb_window_t *children = tree ? xcb_query_tree_children(tree.get()) : nullptr;
    for (int i = 0; tree && i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t w = children[i];
        const 回复<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const 回复<xcb_get_property_reply_t> owner(
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!owner || xcb_get_property_value_length(owner.get()) != 4
            || *static_cast<const uint32_t *>(xcb_get_property_value(owner.get())) != pid)
            continue;
        if (close)
            关闭(c, w);
        else
            点击(c, root, w, int16_t(std::atoi(argv[3])), int16_t(std::atoi(argv[4])));
        ++asked;
    }
    xcb_flush(c);
    xcb_disconnect(c);
    std::printf("%d\n", asked);
    return asked > 0 ? 0 : 1;
}
