#pragma once
#include <QObject>
#include <vector>

#include "platform/TBitmap.h"
#include "tileset/TTilesetGeometry.h"

// Finds the grids an opened picture offers (ProposedGrids) off the window's
// thread, so that opening a large sheet never waits for the search, and
// hands them back on the window's thread when done. Only the latest search
// counts: starting another or cancelling drops what an earlier one finds.
class TGridDetectionRunner : public QObject {
    Q_OBJECT
public:
    explicit TGridDetectionRunner(QObject* parent);

    // Searches a copy of `picture` for grids other than `inUse`.
    void Start(const TBitmap& picture, const TTilesetGeometry& inUse);
    // Drops the result of the search running, if any.
    void Cancel();
    // Whether a search runs whose result will still be handed on.
    bool Running() const { return running_; }

signals:
    // The grids found, the likelier first; empty for none.
    void Found(const std::vector<TTilesetGeometry>& grids);

private:
    unsigned long long generation_ = 0;
    bool running_ = false;
};
