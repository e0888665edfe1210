#pragma once

namespace orv {

/// One entry of the menu: its caption, the container of its screen, the
/// screen's set-up procedure and its screen code (cur_screen).
struct ScreenRow {
    const char* caption;
    const char* container;
    const char* procedure;
    int code;
};

/// The menu, in menu order (index 0 to 13; the entry number is index + 1).
inline constexpr ScreenRow screenTable[14] = {
    {"Communication", "com", "com_window", 3},
    {"W Setup", "wsetup", "wsetup_window", 4},
    {"QN/QNR Setup", "qnparam", "qnparam_window", 5},
    {"PX Setup", "pxsetup", "pxsetup_window", 12},
    {"GX Setup", "gxsetup", "gxsetup_window", 11},
    {"Terminal Mode", "term", "term_window", 2},
    {"Protocol Test", "prottest", "prottest_window", 7},
    {"W Hardware Test", "test", "test_window", 1},
    {"Barcode/Mag Setup", "symbology", "symbology_window", 14},
    {"Diagnostics", "diag", "diag_window", 13},
    {"QN/QNR Utilities", "qnrutil", "qnrutil_window", 9},
    {"PX/GX Utilities", "pxutil", "pxutil_window", 8},
    {"ASCII Chart", "asciichart", "asciichart_window", 10},
    {"General Info", "general", "general_window", 6},
};

/// Screen codes of the screens other code tests for.
namespace screencode {
constexpr int HardwareTest = 1;
constexpr int Terminal = 2;
constexpr int Communication = 3;
constexpr int ProtocolTest = 7;
}  // namespace screencode

}  // namespace orv
