/*
 * Flattens a window's layouts, depth first, into one list of the widgets that take Tab focus, then
 * links each neighbouring pair. The two collect overloads call each other: the one for layouts
 * settles the order of the items, the one for widgets adds the widget itself before what lies
 * inside it. The list they share fixes the final order.
 */
#include "platform/TabOrder.h"

#include <QGridLayout>
#include <QLayout>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace site {

namespace {

void collect(QWidget *widget, std::vector<QWidget *> &out);

void collect(QLayout *layout, std::vector<QWidget *> &out)
{
    std::vector<int> order(layout->count());
    for (int i = 0; i < layout->count(); ++i)
        order[i] = i;
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        const auto position = [grid](int i) {
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            return std::make_pair(row, column);
        };
        // Grid items are indexed as they were added, not as they stand: cells added at (1,0),
        // (0,1), (0,0) are visited as 2, 1, 0.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return position(a) < position(b); });
    }
    for (int i : order) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *w = item->widget())
            collect(w, out);
        else if (QLayout *inner = item->layout())
            collect(inner, out);
    }
}

void collect(QWidget *widget, std::vector<QWidget *> &out)
{
    if (widget->isWindow() && !out.empty()) return;
    if (widget->focusPolicy() & Qt::TabFocus) out.push_back(widget);
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        // Its pages stand in no layout of its own: each page in turn.
        for (int i = 0; i < tabs->count(); ++i)
            collect(tabs->widget(i), out);
        return;
    }
    if (QLayout *layout = widget->layout()) collect(layout, out);
}

} // namespace

void setTabOrderByLayout(QWidget *window)
{
    std::vector<QWidget *> order;
    if (QLayout *layout = window->layout()) collect(layout, order);
    // Starting at 1 means that an empty list or a single widget makes no call.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace site
