#pragma once

class QWidget;

// The windows are laid out for one face; in a wider fallback (DejaVu Sans where Liberation Sans
// is missing) a label or a list entry would be cut. Each label among parent's children whose
// text does not fit grows to the right as far as nothing stands there, and where that is not
// enough its text gets smaller; so does the text of a list or a button that does not fit. Texts that
// fit stay as they are.
void keepTextsWhole(QWidget *parent);
