/*
 * Lists the problems handed to the constructor and passes the user's choices back through two
 * callbacks. The window changes nothing on the map itself: selecting a row calls the first
 * callback with that problem, and the snap button calls the second and closes the window. The list
 * is filled once and not updated later.
 */
#include "windows/map_check_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

MapCheckWindow::MapCheckWindow(std::vector<MapProblem> problems, Show show, Mend snapNearMisses, QWidget *parent)
    : QDialog(parent)
    , m_problems(std::move(problems))
    , m_show(std::move(show))
    , m_list(new QListWidget(this))
    , m_snap(new QPushButton(QStringLiteral("Snap Near Misses"), this))
    , m_summary(new QLabel(this))
{
    setObjectName(QStringLiteral("frmCheckMap"));
    setWindowTitle(QStringLiteral("Check Map"));
    // The window deletes itself when closed, so a caller must not keep a plain pointer to it
    // beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    resize(560, 360);

    // Rows are added in the order of m_problems and never sorted, which lets the slot below use
    // the row number as an index.
    for (const MapProblem &problem : m_problems) {
        QString kind = QString::fromLatin1(problemKindName(problem.kind));
        // Raises the first letter alone, and needs a name that is not empty.
        kind[0] = kind[0].toUpper();
        m_list->addItem(kind + QStringLiteral(": ") + QString::fromStdString(problem.text));
    }
    const auto nearMisses = std::count_if(m_problems.begin(), m_problems.end(),
                                          [](const MapProblem &p) { return p.kind == MapProblem::Kind::NearMiss; });
    m_summary->setText(m_problems.empty()
                           ? QStringLiteral("No problems found: every line is connected, and no "
                                            "end misses a line.")
                           : QStringLiteral("%1 %2 found. Click one to see it on the map.")
                                 .arg(m_problems.size())
                                 .arg(m_problems.size() == 1 ? QStringLiteral("problem") : QStringLiteral("problems")));
    // Snapping mends near misses and no other kind, so the button stays grey without one.
    m_snap->setEnabled(nearMisses > 0);
    auto *closeButton = new QPushButton(QStringLiteral("Close"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_snap);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when no row is current. The signal follows the current row, so the arrow
        // keys count as well, and a click on the row already current sends nothing.
        if (row >= 0 && static_cast<std::size_t>(row) < m_problems.size() && m_show)
            m_show(m_problems[static_cast<std::size_t>(row)]);
    });
    // The callback moves into the lambda and lives as long as the connection.
    connect(m_snap, &QPushButton::clicked, this, [this, mend = std::move(snapNearMisses)] {
        if (mend)
            mend();
        // After mending, the list would describe the map as it was before, so the window goes.
        this->close();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

} // namespace vesk
