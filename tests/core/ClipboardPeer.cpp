// One instance of the program's clipboard exchange, started twice by the test of two instances on
// a real X server. Modes:
//   copy READY  copies the test region, creates the file READY and serves the clipboard until it
//               is ended
//   paste       pastes into a field of its own and checks that the region arrived
//   raw         asks the X server for the selection target "CF_CELLS" without Qt and checks the
//               block byte for byte
//   nothing     checks that a paste finds nothing and changes nothing
// The exit code is 0 when the check holds.

#include "core/GameCore.h"
#include "tests/core/CellPicture.h"

#include <QFile>
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <xcb/xcb.h>

namespace {

// The region {1, 0, 4, 2} of this field is copied: "123" above "210".
const TCellPicture CopiedField = {"0123", "3210", "7..1"};
const TRect CopiedRegion = {1, 0, 4, 2};
const QByteArray ExpectedBlock = QByteArray::fromHex("03000000 02000000 010203 020100");

const TCellPicture PasteTarget = {"99999", "99999", "99999", "99999", "99999"};
const TCellPicture PastedAt1And2 = {"99999", "99999", "91239", "921.9", "99999"};

bool Check(bool Holds, const char* What)
{
    if (!Holds)
        std::fprintf(stderr, "clipboard peer: %s\n", What);
    return Holds;
}

int Copy(const char* ReadyFile)
{
    MakeGame(CopiedField)->CopyToClipboard(0, CopiedRegion);
    QFile ready(ReadyFile);
    if (!ready.open(QIODevice::WriteOnly))
        return 2;
    ready.close();
    return QGuiApplication::exec();
}

int Paste(const TCellPicture& Expected, const TRect& ExpectedDst)
{
    auto game = MakeGame(PasteTarget);
    TRect dst = {1, 2, 0, 0};
    game->CopyFromClipboard(0, dst);
    const bool ok = Check(dst == ExpectedDst, "wrong rectangle returned") &&
                    Check(PictureOf(*game) == Expected, "wrong cells in the field");
    return ok ? 0 : 1;
}

xcb_atom_t InternAtom(xcb_connection_t* Connection, const char* Name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, 0, uint16_t(std::strlen(Name)), Name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Waits up to five seconds for the owner's answer to a selection request.
xcb_selection_notify_event_t* WaitForSelectionNotify(xcb_connection_t* Connection)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(Connection)) {
            if ((event->response_type & 0x7F) == XCB_SELECTION_NOTIFY)
                return reinterpret_cast<xcb_selection_notify_event_t*>(event);
            std::free(event);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

// The CLIPBOARD selection converted to Target, as another X client sees it; empty when the
// owner refuses or does not answer.
QByteArray ReadSelection(const char* Target)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t property = InternAtom(connection, "MORVANE_PEER_BLOCK");
    xcb_convert_selection(connection, window, InternAtom(connection, "CLIPBOARD"),
                          InternAtom(connection, Target), property, XCB_CURRENT_TIME);
    xcb_flush(connection);

    QByteArray block;
    xcb_selection_notify_event_t* notify = WaitForSelectionNotify(connection);
    if (notify && notify->property != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 1, window, property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                                   nullptr);
        if (reply && reply->format == 8)
            block = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
    }
    std::free(notify);
    xcb_disconnect(connection);
    return block;
}

int Raw()
{
    const QByteArray block = ReadSelection("CF_CELLS");
    if (!Check(block == ExpectedBlock, "the target CF_CELLS does not hold the expected block")) {
        std::fprintf(stderr, "clipboard peer: got %s\n", block.toHex().constData());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "raw")
        return Raw();
    QGuiApplication application(argc, argv);
    RegisterClipboardFormat();
    if (mode == "copy" && argc > 2)
        return Copy(argv[2]);
    if (mode == "paste")
        return Paste(PastedAt1And2, {1, 2, 4, 4});
    if (mode == "nothing")
        return Paste(PasteTarget, {1, 2, 0, 0});
    std::fprintf(stderr, "usage: %s copy READY | paste | raw | nothing\n", argv[0]);
    return 2;
}
