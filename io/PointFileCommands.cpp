// SPDX-License-Identifier: MIT
// The two file commands of the canvas: save the polygon as a point file with
// a PostScript drawing beside it, and load a point file as the polygon.
#include "editor/CQuorvView.h"
#include "io/FileAccess.h"
#include "io/PointFile.h"
#include "io/PointFileMessages.h"

void CQuorvView::OnPointsSave() {
    if (m_nPoints == 0) {
        m_host.MessageBox(kNoPointsToSave, MessageIcon::Error);
        return;
    }
    CurrentDirectoryGuard cwd;
    const std::optional<std::string> path = m_host.AskSaveFileName();
    if (!path)
        return;

    const CurvePoint* points = m_points.get();
    const int count = m_nPoints;
    const Outcome pointFile =
        SaveFileSafely(*path, [&](ByteSink& sink) { return WritePointFile(points, count, sink); });
    std::string failures;
    if (pointFile.ok)
        m_host.SetDocumentTitle(FileNameOf(*path));
    else
        failures = WriteFailureMessage(*path, pointFile.reason);

    // The drawing is written even when the point file was not.
    const std::string psPath = *path + ".ps";
    const float halfHeight = m_halfHeight;
    const Outcome psFile = SaveFileSafely(
        psPath, [&](ByteSink& sink) { return WritePostScript(points, count, halfHeight, sink); });
    if (!psFile.ok)
        failures += (failures.empty() ? "" : "\n") + WriteFailureMessage(psPath, psFile.reason);

    // One box for the whole command, naming every file that failed.
    if (!failures.empty())
        m_host.MessageBox(failures, MessageIcon::Error);
    else
        m_host.MessageBox("saved successfully (2 files):\nquorv(local) file: " + *path +
                              "\npostscript file: " + psPath,
                          MessageIcon::Information);
}

// The flags cleared and the polygon replaced are one step of the history
// ("Load"); a load that changed neither records nothing.
void CQuorvView::OnPointsLoad() {
    struct StepGuard {
        WorkspaceEdits& edits;
        explicit StepGuard(WorkspaceEdits& e) : edits(e) { edits.BeginStep("Load"); }
        ~StepGuard() { edits.EndStep(); }
    } step(m_edits);
    ClearStaticFlags();
    CurrentDirectoryGuard cwd;
    const std::optional<std::string> path = m_host.AskOpenFileName();
    if (!path) {
        // The static flags are gone: show the points without them.
        Repaint();
        return;
    }

    // The file is read into the scratch array, so that a bad file leaves the
    // polygon as it was. When the whole file parsed, the scratch array becomes
    // the polygon and the old polygon's storage the scratch array: both have
    // the same capacity, and nothing keeps a pointer into either across a
    // command.
    static_assert(kWorkCapacity >= kMaxPoints);
    const LoadResult loaded = LoadPointFile(*path, m_work.get(), kMaxPoints);
    if (loaded.file.ok && loaded.status == ParseStatus::Done)
        m_edits.ReplaceWithLoaded(loaded.count);
    if (!loaded.file.ok) {
        m_host.MessageBox(ReadFailureMessage(*path, loaded.file.reason), MessageIcon::Error);
        Repaint();
        return;
    }
    if (loaded.status != ParseStatus::Done) {
        m_host.MessageBox(ParseFailureMessage(loaded.status), MessageIcon::Error);
        Repaint();
        return;
    }

    m_host.SetDocumentTitle(FileNameOf(*path));
    Repaint();
    m_host.MessageBox("loaded successfully", MessageIcon::Information);
}
