#pragma once

#include "geometry/map_check.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace vesk {

// The list of a map check: one row per problem; a click on a row asks the
// main window to show it on the map, and "Snap Near Misses" to mend every near
// miss at once. A modeless window of the main window, made afresh for each check.
class MapCheckWindow : public QDialog
{
    Q_OBJECT

public:
    using Show = std::function<void(const MapProblem &problem)>;
    using Mend = std::function<void()>;

    MapCheckWindow(std::vector<MapProblem> problems, Show show, Mend snapNearMisses, QWidget *parent);

    QListWidget *list() const { return m_list; }
    QPushButton *snapButton() const { return m_snap; }
    QLabel *summary() const { return m_summary; }

private:
    std::vector<MapProblem> m_problems;
    Show m_show;
    QListWidget *m_list;
    QPushButton *m_snap;
    QLabel *m_summary;
};

} // namespace vesk
