// faults_close_window PID
//
// Asks the windows of a process to close, as a window manager does when the
// user clicks a window's close button: a WM_DELETE_WINDOW message to each
// viewable top-level window on $DISPLAY whose _NET_WM_PID is PID. Exit code
// 0 when a window was asked, 1 when there was none, 2 without a display.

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

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    const uint32_t pid = uint32_t(std::strtoul(argv[1], nullptr, 10));
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        return 2;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_atom_t protocols = 原子(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = 原子(c, "WM_DELETE_WINDOW");
    const xcb_atom_t netWmPid = 原子(c, "_NET_WM_PID");

    int asked = 0;
    const 回复<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, screens.data->root), nullptr));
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
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = w;
        message.type = protocols;
        message.data.data32[0] = deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        ++asked;
    }
    xcb_flush(c);
    xcb_disconnect(c);
    std::printf("%d\n", asked);
    return asked > 0 ? 0 : 1;
}
