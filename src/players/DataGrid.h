#pragma once

#include <QStringList>
#include <QTableView>

namespace site {

class DataControl;

// The grid bound to a data control: it shows the bound columns of the control's rows under the
// designed captions and follows the control's current row; a click makes a row current.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    DataGrid(const QString &name, const QStringList &captions, QWidget *parent = nullptr);

    void setDataSource(DataControl *control);
    // Columns(i).DataField
    void setDataField(int column, const QString &field);
    // Columns(i).Width, in twips.
    void setColumnWidthTwips(int column, int twipsValue);
    // The model column shown as grid column i, or -1.
    int modelColumn(int column) const;

private:
    void applyColumns();

    DataControl *m_control = nullptr;
    QStringList m_captions;
    QStringList m_fields;
    QList<int> m_widths;
};

} // namespace site
