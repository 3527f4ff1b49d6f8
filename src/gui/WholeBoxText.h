#pragma once
// A text box of a fixed height shows its text whole in any style.

class QLineEdit;

// Some styles (GNOME's Adwaita) pad the text above and below so much that a line of the box's
// font no longer fits a box of the layout's height, and the text is cut. The box keeps its
// height; the style's padding above and below the text gives way, as far as the text needs.
void keepBoxTextWhole(QLineEdit* box);
