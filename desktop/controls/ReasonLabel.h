#pragma once

#include <QString>

class QLabel;

namespace orv {

// Texts that name paths, which can be longer than the window is wide and cannot be wrapped: a word
// longer than the window shows is shown with its middle left out, so that the sentence wraps whole
// and keeps its end.
QString elideLongWords(const QString& text);

// Shows such a text in a label that wraps; the whole text is its tool tip when a word was
// shortened (none otherwise).
void showReason(QLabel* label, const QString& text);

} // namespace orv
