#pragma once
// A password edit that shows a "*" for each character typed (the style's own mark is a dot).

class QLineEdit;

void MaskWithStars(QLineEdit* edit);
