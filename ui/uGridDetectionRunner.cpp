/*
 * Runs the grid search on a worker thread and reports the result through Found. Each search is
 * stamped with a counter, so that Cancel or a newer Start makes an older result be dropped when it
 * arrives.
 */
#include "ui/uGridDetectionRunner.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "tileset/uGridProposal.h"

TGridDetectionRunner::TGridDetectionRunner(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("gridDetection"));
}

void TGridDetectionRunner::Start(const TBitmap& picture, const TTilesetGeometry& inUse)
{
    const unsigned long long generation = ++generation_;
    running_ = true;
    auto* watcher = new QFutureWatcher<std::vector<TTilesetGeometry>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // A stale result (Cancel or a later Start has raised generation_) is dropped, and running_
        // is left to the newer search.
        if (generation != generation_)
            return;
        running_ = false;
        emit Found(watcher->result());
    });
    // The search owns its copy: the document's picture may change or go
    // while it runs.
    watcher->setFuture(QtConcurrent::run([picture, inUse] { return ProposedGrids(picture, inUse); }));
}

void TGridDetectionRunner::Cancel()
{
    ++generation_;
    running_ = false;
}
