#pragma once

#include <QString>
#include <cstdint>

// How one cell of the comparison grid (StringGrid2) is painted. Colours are
// plain RGB so that the service stays free of the GUI module; the window's
// cell delegate turns them into brushes.
struct TRgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(TRgb, TRgb) = default;
};

struct TCellPaint {
    enum class Background { Own, Selection, Colour };
    Background background = Background::Own;  // Own: the grid's background
    TRgb colour;                               // when background is Colour
    bool whiteText = false;                    // otherwise the grid's font colour
    int textLeft = 3;                          // pixels from the cell's left edge
    int textTop = 2;                           // pixels from the cell's top edge
};

namespace ComparisonPaint {

inline constexpr TRgb Red{255, 0, 0};
inline constexpr TRgb Silver{192, 192, 192};
inline constexpr TRgb MoneyGreen{192, 220, 192};
inline constexpr TRgb SkyBlue{166, 202, 240};

// The painting of the cell at (col, row) showing `text`; row 0 is the header.
TCellPaint StringGrid2DrawCell(int col, int row, const QString& text, bool selected);

}
