#pragma once
// Fields whose text travels inside a "^"- or "|"-piece of a save take neither character, typed
// or pasted: they are dropped at once and the field's hint says why.
class QLineEdit;
class QPlainTextEdit;

void RefusePieceDelimiters(QLineEdit* field);
void RefusePieceDelimiters(QPlainTextEdit* memo);
