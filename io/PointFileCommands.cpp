// SPDX-License-Identifier: MIT
// The two file commands of the canvas: save the polygon as a point file with
// a PostScript drawing beside it, and load a point file as the polygon.
#include "io/PointFileCommands.h"

#include "editor/CQuorvView.h"
#include "io/FileAccess.h"
#include "io/PointFile.h"
#include "io/PointFileMessages.h"

void OnPointsSave(CQuorvView& view) {
    const Workspace& ws = view.Model();
    ViewHost& host = view.Host();
    if (ws.m_nPoints == 0) {
        host.MessageBox(kNoPointsToSave, MessageIcon::Error);
        return;
    }
    CurrentDirectoryGuard cwd;
    const std::optional<std::string> path = host.AskSaveFileName();
    if (!path)
        return;

    const CurvePoint* points = ws.m_points.get();
    const int count = ws.m_nPoints;
    const Outcome pointFile =
        SaveFileSafely(*path, [&](ByteSink& sink) { return WritePointFile(points, count, sink); });
    std::string failures;
    if (pointFile.ok)
        host.SetDocumentTitle(FileNameOf(*path));
    else
        failures = WriteFailureMessage(*path, pointFile.reason);

    // The drawing is written even when the point file was not.
    const std::string psPath = *path + ".ps";
    const float halfHeight = view.State().m_halfHeight;
    const Outcome psFile = SaveFileSafely(
        psPath, [&](ByteSink& sink) { return WritePostScript(points, count, halfHeight, sink); });
    if (!psFile.ok)
        failures += (failures.empty() ? "" : "\n") + WriteFailureMessage(psPath, psFile.reason);

    // One box for the whole command, naming every file that failed.
    if (!failures.empty())
        host.MessageBox(failures, MessageIcon::Error);
    else
        host.MessageBox("saved successfully (2 files):\nquorv(local) file: " + *path +
                            "\npostscript file: " + psPath,
                        MessageIcon::Information);
}

// The flags cleared and the polygon replaced are one step of the history
// ("Load"); a load that changed neither records nothing.
void OnPointsLoad(CQuorvView& view) {
    Workspace& ws = view.Model();
    ViewHost& host = view.Host();
    struct StepGuard {
        WorkspaceEdits& edits;
        explicit StepGuard(WorkspaceEdits& e) : edits(e) { edits.BeginStep("Load"); }
        ~StepGuard() { edits.EndStep(); }
    } step(ws.Edits());
    ws.ClearStaticFlags();
    CurrentDirectoryGuard cwd;
    const std::optional<std::string> path = host.AskOpenFileName();
    if (!path) {
        // The static flags are gone: show the points without them.
        view.Repaint();
        return;
    }

    // The file is read into the scratch array, so that a bad file leaves the
    // polygon as it was. When the whole file parsed, the scratch array becomes
    // the polygon and the old polygon's storage the scratch array: both have
    // the same capacity, and nothing keeps a pointer into either across a
    // command.
    static_assert(kWorkCapacity >= kMaxPoints);
    const LoadResult loaded = LoadPointFile(*path, ws.m_work.get(), kMaxPoints);
    if (loaded.file.ok && loaded.status == ParseStatus::Done)
        ws.Edits().ReplaceWithLoaded(loaded.count);
    if (!loaded.file.ok) {
        host.MessageBox(ReadFailureMessage(*path, loaded.file.reason), MessageIcon::Error);
        view.Repaint();
        return;
    }
    if (loaded.status != ParseStatus::Done) {
        host.MessageBox(ParseFailureMessage(loaded.status), MessageIcon::Error);
        view.Repaint();
        return;
    }

    host.SetDocumentTitle(FileNameOf(*path));
    view.Repaint();
    host.MessageBox("loaded successfully", MessageIcon::Information);
}
