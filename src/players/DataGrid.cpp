#include "players/DataGrid.h"

#include "platform/Ui.h"
#include "players/DataControl.h"

#include <QEvent>
#include <QHeaderView>
#include <QSqlRecord>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

namespace site {

namespace {

// The grid's headers. Two of Qt's habits cost more on first showing than painting the rows:
// it measures every caption in bold, for the sections it highlights, which loads a second face
// of the CJK font just for that; and it sizes the row-number header by measuring up to 200 of
// its labels whenever the rows change. These headers highlight nothing, measure in the font
// they paint with, and the row numbers, as wide as their digits, by the first and the last.
class GridHeader : public QHeaderView
{
public:
    GridHeader(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
    }

    QSize sizeHint() const override
    {
        if (orientation() == Qt::Horizontal) return QHeaderView::sizeHint();
        const int sections = count();
        if (m_rowsHint.isValid() && m_rows == sections) return m_rowsHint;
        QSize hint(0, 0);
        int first = 0;
        while (first < sections && isSectionHidden(first))
            ++first;
        int last = sections - 1;
        while (last > first && isSectionHidden(last))
            --last;
        if (first < sections) {
            hint = hint.expandedTo(sectionSizeFromContents(first));
            hint = hint.expandedTo(sectionSizeFromContents(last));
        }
        m_rowsHint = hint;
        m_rows = sections;
        return hint;
    }

protected:
    QSize sectionSizeFromContents(int section) const override
    {
        const QAbstractItemModel *m = model();
        if (!m) return {};
        const QVariant given = m->headerData(section, orientation(), Qt::SizeHintRole);
        if (given.isValid()) return given.toSize();
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.section = section;
        opt.text = m->headerData(section, orientation(), Qt::DisplayRole).toString();
        const QVariant font = m->headerData(section, orientation(), Qt::FontRole);
        opt.fontMetrics =
            font.canConvert<QFont>() ? QFontMetrics(font.value<QFont>()) : fontMetrics();
        if (isSortIndicatorShown()) opt.sortIndicator = QStyleOptionHeader::SortDown;
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this);
    }

    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            m_rowsHint = QSize();
        return QHeaderView::event(e);
    }

private:
    mutable QSize m_rowsHint;
    mutable int m_rows = -1;
};

// A cell shows the start of its value only: eliding a text of a million characters on every
// paint holds the interface for seconds, and the cell could show no more than its start.
class CellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->text.size() > kShownChars) option->text.truncate(kShownChars);
    }

private:
    static constexpr int kShownChars = 1000;
};

} // namespace

DataGrid::DataGrid(const QString &name, const QStringList &captions, QWidget *parent)
    : QTableView(parent), m_captions(captions)
{
    setObjectName(name);
    setAccessibleName(captions.join(QLatin1Char(' ')));
    for (int i = 0; i < captions.size(); ++i) {
        m_fields << QString();
        m_widths << -1;
    }
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
    setVerticalHeader(new GridHeader(Qt::Vertical, this));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(false);
    setItemDelegate(new CellDelegate(this));
}

void DataGrid::setDataSource(DataControl *control)
{
    if (m_control == control) return;
    m_control = control;
    setModel(control->model());
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    connect(control, &DataControl::refreshed, this, &DataGrid::applyColumns);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && m_control) m_control->setCurrentRow(current.row());
            });
    // A click always makes the clicked row current, even when the view still holds it as its
    // current index after the record set went past its end.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && m_control) m_control->setCurrentRow(index.row());
    });
    connect(control, &DataControl::currentRowChanged, this, [this](int row) {
        if (row < 0) {
            // No current row: the view forgets its own too, so the next click is a change.
            clearSelection();
            selectionModel()->clearCurrentIndex();
            return;
        }
        if (currentIndex().row() != row) selectRow(row);
    });
    applyColumns();
}

void DataGrid::setDataField(int column, const QString &field)
{
    if (column < 0 || column >= m_fields.size()) return;
    m_fields[column] = field;
    applyColumns();
}

void DataGrid::setColumnWidthTwips(int column, int twipsValue)
{
    if (column < 0 || column >= m_widths.size()) return;
    m_widths[column] = twips(twipsValue);
    const int c = modelColumn(column);
    if (c >= 0) setColumnWidth(c, m_widths[column]);
}

int DataGrid::modelColumn(int column) const
{
    if (!m_control || column < 0 || column >= m_fields.size() || m_fields.at(column).isEmpty())
        return -1;
    return m_control->model()->record().indexOf(m_fields.at(column));
}

void DataGrid::applyColumns()
{
    if (!m_control) return;
    ListModel *model = m_control->model();
    const int count = model->columnCount();
    QHeaderView *header = horizontalHeader();
    for (int c = 0; c < count; ++c)
        setColumnHidden(c, true);
    for (int i = 0; i < m_fields.size(); ++i) {
        const int c = modelColumn(i);
        if (c < 0) continue;
        setColumnHidden(c, false);
        model->setHeaderData(c, Qt::Horizontal, m_captions.at(i));
        header->moveSection(header->visualIndex(c), i);
        if (m_widths.at(i) >= 0)
            setColumnWidth(c, m_widths.at(i));
        else if (i == 0)
            setColumnWidth(c, 320);
    }
    const int row = m_control->currentRow();
    if (row >= 0 && !m_control->eof()) selectRow(row);
}

} // namespace site
