// morvane_x11_desktop close PID
// morvane_x11_desktop click PID X Y
// morvane_x11_desktop key PID TITLE KEYSYM [ctrl|ctrl+shift]
// morvane_x11_desktop titles PID
// morvane_x11_desktop clipboard TARGET
//
// Does to the viewable top-level windows on $DISPLAY whose _NET_WM_PID is
// PID what a window manager, a user and another program do: close asks them
// to close as a window's close button does (WM_DELETE_WINDOW); click presses
// and releases the left button at X, Y of the window; key gives the keyboard
// focus to the one titled TITLE and presses and releases the key KEYSYM (a
// number, 0xff1b for Escape), with Control held for "ctrl" and Control and
// Shift for "ctrl+shift"; titles prints
// each one's title on a line. clipboard prints what the clipboard's owner
// gives for TARGET (a MIME type, UTF8_STRING, or TARGETS: the names of what
// it offers, one a line). Exit code 0 when a window was there (clipboard:
// when the owner gave it), 1 when there was none, 2 on a wrong call or
// without a display.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

std::string 原子名(xcb_connection_t *c, xcb_atom_t atom)
{
    const 回复<xcb_get_atom_name_reply_t> r(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    return r ? std::string(xcb_get_atom_name_name(r.get()), size_t(xcb_get_atom_name_name_length(r.get())))
             : std::string();
}

// The whole value of a property, or nothing when it is not there.
回复<xcb_get_property_reply_t> 属性(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property, bool remove = false)
{
    return 回复<xcb_get_property_reply_t>(
        xcb_get_property_reply(c, xcb_get_property(c, remove, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
                               nullptr));
}

std::string 标题(xcb_connection_t *c, xcb_window_t w)
{
    for (const char *name : {"_NET_WM_NAME", "WM_NAME"}) {
        const auto value = 属性(c, w, 原子(c, name));
        if (value && xcb_get_property_value_length(value.get()) > 0)
            return std::string(static_cast<const char *>(xcb_get_property_value(value.get())),
                               size_t(xcb_get_property_value_length(value.get())));
    }
    return {};
}

// The viewable top-level windows of the process.
std::vector<xcb_window_t> 窗口(xcb_connection_t *c, xcb_window_t root, uint32_t pid)
{
    std::vector<xcb_window_t> found;
    const xcb_atom_t netWmPid = 原子(c, "_NET_WM_PID");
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
        if (owner && xcb_get_property_value_length(owner.get()) == 4
            && *static_cast<const uint32_t *>(xcb_get_property_value(owner.get())) == pid)
            found.push_back(w);
    }
    return found;
}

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

// The key code that gives the key symbol, or 0.
xcb_keycode_t 键码(xcb_connection_t *c, xcb_keysym_t symbol)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const 回复<xcb_get_keyboard_mapping_reply_t> map(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr));
    if (!map)
        return 0;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(map.get());
    const int perCode = map->keysyms_per_keycode;
    for (int code = 0; code < count; ++code)
        for (int i = 0; i < perCode; ++i)
            if (symbols[code * perCode + i] == symbol)
                return xcb_keycode_t(setup->min_keycode + code);
    return 0;
}

// The focus first, as a window manager gives it on a click: a program takes
// keys for its shortcuts only in its active window.
void 按键(xcb_connection_t *c, xcb_window_t root, xcb_window_t w, xcb_keycode_t code, uint16_t state)
{
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    xcb_flush(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t key{};
        key.response_type = type;
        key.detail = code;
        key.time = XCB_CURRENT_TIME;
        key.root = root;
        key.event = w;
        key.child = XCB_WINDOW_NONE;
        key.state = state;
        key.same_screen = 1;
        xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&key));
    }
}

// Asks the clipboard's owner for the target and prints the answer.
int 剪贴板(xcb_connection_t *c, const xcb_screen_t *screen, const char *target)
{
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    const xcb_atom_t property = 原子(c, "MORVANE_CLIPBOARD");
    xcb_convert_selection(c, w, 原子(c, "CLIPBOARD"), 原子(c, target), property, XCB_CURRENT_TIME);
    xcb_flush(c);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < until) {
        const 回复<xcb_generic_event_t> event(xcb_poll_for_event(c));
        if (xcb_connection_has_error(c))
            return 2;
        if (!event) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            continue;
        if (reinterpret_cast<const xcb_selection_notify_event_t *>(event.get())->property == XCB_ATOM_NONE)
            return 1; // the owner has nothing of that kind
        answered = true;
    }
    const auto value = answered ? 属性(c, w, property, true) : nullptr;
    if (!value)
        return 1;
    const int length = xcb_get_property_value_length(value.get());
    if (value->type == XCB_ATOM_ATOM) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(value.get()));
        for (int i = 0; i < length / 4; ++i)
            std::printf("%s\n", 原子名(c, atoms[i]).c_str());
    } else {
        std::fwrite(xcb_get_property_value(value.get()), 1, size_t(length), stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string command = argc > 1 ? argv[1] : "";
    const bool known = (command == "close" && argc == 3) || (command == "click" && argc == 5)
                       || (command == "key" && (argc == 5 || argc == 6)) || (command == "titles" && argc == 3)
                       || (command == "clipboard" && argc == 3);
    if (!known)
        return 2;
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        return 2;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    if (command == "clipboard") {
        const int result = 剪贴板(c, screens.data, argv[2]);
        xcb_disconnect(c);
        return result;
    }

    const uint32_t pid = uint32_t(std::strtoul(argv[2], nullptr, 10));
    const xcb_keycode_t code = command == "key" ? 键码(c, xcb_keysym_t(std::strtoul(argv[4], nullptr, 0))) : 0;
    if (command == "key" && code == 0)
        return 2;
    int asked = 0; // windows told
    for (const xcb_window_t w : 窗口(c, root, pid)) {
        if (command == "close") {
            关闭(c, w);
        } else if (command == "click") {
            点击(c, root, w, int16_t(std::atoi(argv[3])), int16_t(std::atoi(argv[4])));
        } else if (command == "titles") {
            std::printf("%s\n", 标题(c, w).c_str());
        } else if (标题(c, w) == argv[3]) {
            const char *held = argc == 6 ? argv[5] : "";
            uint16_t state = 0;
            if (std::strcmp(held, "ctrl") == 0 || std::strcmp(held, "ctrl+shift") == 0)
                state |= XCB_MOD_MASK_CONTROL;
            if (std::strcmp(held, "ctrl+shift") == 0)
                state |= XCB_MOD_MASK_SHIFT;
            按键(c, root, w, code, state);
        } else {
            continue;
        }
        ++asked;
    }
    // A round trip: the server has dealt with every request before the
    // connection closes (it may drop what it has not read by then).
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    if (command != "titles")
        std::printf("%d\n", asked);
    return asked > 0 ? 0 : 1;
}
