/*
 * Decides how one comparison grid cell is painted from its text, position and selection alone; the
 * first matching rule wins.
 */
#include "comparisonpaint.h"

namespace ComparisonPaint {

TCellPaint StringGrid2DrawCell(int col, int row, const QString& text, bool selected)
{
    TCellPaint p;
    // Tested before the header and selection rules, so a marked cell stays red even while it is
    // selected.
    if (text == u"<- DIF") {
        p.background = TCellPaint::Background::Colour;
        p.colour = Red;
        p.whiteText = true;
        p.textLeft = 2;
        return p;
    }
    if (row == 0) {
        p.background = TCellPaint::Background::Colour;
        p.colour = Silver;
    } else if (selected) {
        p.background = TCellPaint::Background::Selection;
    } else if (col >= 0 && col <= 7) {
        p.background = TCellPaint::Background::Colour;
        p.colour = MoneyGreen;
    } else if (col >= 9 && col <= 15) {
        p.background = TCellPaint::Background::Colour;
        p.colour = SkyBlue;
    }
    return p;
}

}
