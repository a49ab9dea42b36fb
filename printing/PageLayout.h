#pragma once
// The page layout of the print dialog, without any window or printer: which pictures go on
// which page and where. A page holds a grid of equal cells separated by a gap; each picture is
// scaled to fit its cell (enlarged or reduced, aspect ratio kept) and centred in it. All
// rectangles are in the printable area's device units (origin at its top-left corner).

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace orv::printing {

// The layouts offered: pictures per page and the grid's short and long side. On a portrait
// page the short side runs across (columns), on a landscape page down (rows), so a cell keeps
// roughly the page's shape.
struct GridChoice {
    int PicturesPerPage;
    int ShortSide;
    int LongSide;
};

// The choices in the order the dialog lists them; the first is one picture per page.
const std::vector<GridChoice>& GridChoices();

// The text the dialog shows for a choice, for example "4 pictures per page (2 x 2)".
QString GridChoiceText(const GridChoice& choice);

// Where one picture is drawn: its index among the pictures printed and its rectangle.
struct Placement {
    int PictureIndex;
    QRectF Target;
};

class PageLayout {
public:
    // page: the printable area's size; picturesPerPage: one of GridChoices() (other values
    // become one picture per page); gap: space between cells in the same units.
    PageLayout(const QSizeF& page, int picturesPerPage, double gap);

    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    int PicturesPerPage() const { return m_columns * m_rows; }

    // The pages needed for pictureCount pictures (0 for none).
    int PageCount(int pictureCount) const;

    // The cell of the slot-th picture on a page, filled row by row from the top-left.
    QRectF Cell(int slot) const;

    // The placements on page (from 0) for pictures of the given natural sizes, in list order.
    // Pictures of no size are left out.
    std::vector<Placement> PagePlacements(int page, const std::vector<QSizeF>& sizes) const;

    // picture scaled to fit cell with its aspect ratio and centred in it; empty for a picture or
    // cell without area.
    static QRectF FitCentred(const QSizeF& picture, const QRectF& cell);

private:
    QSizeF m_page;
    double m_gap;
    int m_columns = 1;
    int m_rows = 1;
};

} // namespace orv::printing
