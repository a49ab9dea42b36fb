/*
 * Lays pictures out on printed pages in a grid. A choice from GridChoices fixes the pictures per
 * page and the cell counts along the short and long sides; the constructor turns those into
 * columns and rows by page orientation. Cell splits the page, less the gaps, into equal cells, and
 * PagePlacements fits each picture of one page centred in its cell.
 */
#include "printing/PageLayout.h"

#include <algorithm>

namespace orv::printing {

// Built once on first use; the first entry doubles as the fallback for an unlisted count.
const std::vector<GridChoice>& GridChoices() {
    static const std::vector<GridChoice> choices = {
        {1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {6, 2, 3}, {9, 3, 3}, {12, 3, 4}, {20, 4, 5},
    };
    return choices;
}

QString GridChoiceText(const GridChoice& choice) {
    if (choice.PicturesPerPage == 1) {
        return QStringLiteral("1 picture per page (fitted and centred)");
    }
    return QStringLiteral("%1 pictures per page (%2 x %3)")
        .arg(choice.PicturesPerPage)
        .arg(choice.ShortSide)
        .arg(choice.LongSide);
}

// A negative gap becomes 0 and an unlisted count falls back to one picture; a square page counts
// as portrait, so 6 per page gives 3 columns and 2 rows on a landscape page.
PageLayout::PageLayout(const QSizeF& page, int picturesPerPage, double gap)
    : m_page(page), m_gap(std::max(0.0, gap)) {
    const auto& choices = GridChoices();
    const auto found = std::find_if(choices.begin(), choices.end(), [&](const GridChoice& c) {
        return c.PicturesPerPage == picturesPerPage;
    });
    const GridChoice choice = found != choices.end() ? *found : choices.front();
    const bool landscape = page.width() > page.height();
    m_columns = landscape ? choice.LongSide : choice.ShortSide;
    m_rows = landscape ? choice.ShortSide : choice.LongSide;
}

// Rounds up: 13 pictures at 4 per page give (13 + 3) / 4 = 4 pages; zero or fewer pictures give 0.
int PageLayout::PageCount(int pictureCount) const {
    const int perPage = PicturesPerPage();
    return pictureCount <= 0 ? 0 : (pictureCount + perPage - 1) / perPage;
}

// A page 200 wide with 2 columns and gap 10 gives cells (200 - 10) / 2 = 95 wide, the second
// starting at 105; slots fill row by row.
QRectF PageLayout::Cell(int slot) const {
    const double width = std::max(0.0, (m_page.width() - m_gap * (m_columns - 1)) / m_columns);
    const double height = std::max(0.0, (m_page.height() - m_gap * (m_rows - 1)) / m_rows);
    const int column = slot % m_columns;
    const int row = slot / m_columns;
    return {column * (width + m_gap), row * (height + m_gap), width, height};
}

// Page 1 at 4 per page over 6 sizes covers indices 4 and 5; pictures with an empty size are
// dropped, so a page may hold fewer placements than slots.
std::vector<Placement> PageLayout::PagePlacements(int page,
                                                  const std::vector<QSizeF>& sizes) const {
    std::vector<Placement> placements;
    const int first = page * PicturesPerPage();
    const int last = std::min<int>(first + PicturesPerPage(), static_cast<int>(sizes.size()));
    for (int index = std::max(0, first); index < last; ++index) {
        const QRectF target = FitCentred(sizes[index], Cell(index - first));
        if (!target.isEmpty()) {
            placements.push_back({index, target});
        }
    }
    return placements;
}

// Keeps the aspect ratio: a 400 x 200 picture in a 100 x 100 cell at the origin becomes 100 x 50
// at y 25.
QRectF PageLayout::FitCentred(const QSizeF& picture, const QRectF& cell) {
    if (picture.isEmpty() || cell.isEmpty()) {
        return {};
    }
    const QSizeF fitted = picture.scaled(cell.size(), Qt::KeepAspectRatio);
    return {cell.x() + (cell.width() - fitted.width()) / 2,
            cell.y() + (cell.height() - fitted.height()) / 2, fitted.width(), fitted.height()};
}

} // namespace orv::printing
