#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace site {

class DataControl;
class Dialogs;
class SiteWindow;

// How a player window's handlers go on once their list is in. A handler that shows a list
// returns at once; what the form does after the list (the current row, captions, counts) runs
// when the rows have arrived, in the form's order, guarded as that handler, so that a failure
// says what it always said. While Load is under way (its list not in, or what follows it not
// done), the window's buttons wait for it: a click then runs once Load is done, as it would
// have on a form that loads before it takes clicks.
class ListFlow : public QObject
{
    Q_OBJECT
public:
    ListFlow(SiteWindow &window, DataControl &data, Dialogs &dialogs);

    // Refreshes the data control. When its rows are in: bind (the grid's columns), then the
    // rows are shown with the first row current, then `then`. A failure of the statement or of
    // `then` is the handler's failure; while Load is under way, it is Load's (the window's
    // loadFailed). A newer list supersedes this one: `then` never runs.
    void show(std::function<void()> bind, std::function<void()> then);
    // A click's handler: runs now, or after Load while Load is under way.
    void whenLoaded(const QString &action, std::function<void()> handler);
    bool loadPending() const { return m_loadPending; }

private:
    void loadDone();
    void loadFailed(const QString &why);

    SiteWindow &m_window;
    DataControl &m_data;
    Dialogs &m_dialogs;
    bool m_loadPending = true;
    std::vector<std::pair<QString, std::function<void()>>> m_afterLoad;
};

} // namespace site
