#pragma once

#include "simline.h"

#include <initializer_list>

namespace orv::sim {

// Helpers for the reader's setting commands: each stores what it received in
// ReaderState::settings, and a malformed command is not acknowledged and
// changes nothing.

inline bool allDigits(const QByteArray& s)
{
    if (s.isEmpty())
        return false;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

/// A code followed by a fixed number of digits; settings[code] = the digits.
inline void addNumberSetting(CommandTable& table, const QByteArray& code, int digits)
{
    table.add(code, [code, digits](ReaderState& r, const QByteArray& args, const CommandContext&) {
        if (args.size() != digits || !allDigits(args))
            return Reply{false, std::nullopt};
        r.settings[code] = args;
        return Reply{};
    });
}

/// A code followed by a fixed number of any characters; settings[code] = them.
inline void addTextSetting(CommandTable& table, const QByteArray& code, int chars)
{
    table.add(code, [code, chars](ReaderState& r, const QByteArray& args, const CommandContext&) {
        if (args.size() != chars)
            return Reply{false, std::nullopt};
        r.settings[code] = args;
        return Reply{};
    });
}

/// One fixed command text that sets one choice: settings[key] = value.
struct Choice {
    QByteArray text;
    QByteArray key;
    QByteArray value;
};

inline void addChoices(CommandTable& table, std::initializer_list<Choice> choices)
{
    for (const Choice& c : choices) {
        table.add(c.text, [c](ReaderState& r, const QByteArray& args, const CommandContext&) {
            if (!args.isEmpty())
                return Reply{false, std::nullopt};
            r.settings[c.key] = c.value;
            return Reply{};
        });
    }
}

/// The choice whose value is the last character of its text, keyed by the rest
/// ("s1" and "s0" set settings["s"] to "1" and "0").
inline Choice lastChar(const QByteArray& text)
{
    return Choice{text, text.chopped(1), text.right(1)};
}

/// A command text with a lead NUL.
inline QByteArray nul(const char* text)
{
    return QByteArray(1, '\0') + QByteArray(text);
}

}  // namespace orv::sim
