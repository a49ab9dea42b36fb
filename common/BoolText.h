#pragma once
// Flags stored as text: true is "-1" and false is "0".

#include <QString>

namespace orv {

QString BoolToText(bool value);

// Any number converts (non-zero is true, so "1" and "-1" are both true); "True" and "False" in
// any letter case convert; anything else, including "", gives defaultValue.
bool TextToBool(const QString& text, bool defaultValue);

} // namespace orv
