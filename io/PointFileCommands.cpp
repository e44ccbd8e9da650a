// SPDX-License-Identifier: MIT
// The two file commands of the canvas: save the polygon as a point file with
// a PostScript drawing beside it, and load a point file as the polygon.
#include "editor/CQuorvView.h"
#include "io/FileAccess.h"
#include "io/PointFile.h"

namespace {

std::string FileError(const char* what, const std::string& path, const std::string& reason) {
    return std::string(what) + path + "\n" + reason;
}

} // namespace

void CQuorvView::OnPointsSave() {
    if (m_nPoints == 0) {
        m_host.MessageBox("no points to add", MessageIcon::Error);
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
        failures = FileError("cannot write file: ", *path, pointFile.reason);

    // The drawing is written even when the point file was not.
    const std::string psPath = *path + ".ps";
    const float halfHeight = m_halfHeight;
    const Outcome psFile = SaveFileSafely(
        psPath, [&](ByteSink& sink) { return WritePostScript(points, count, halfHeight, sink); });
    if (!psFile.ok)
        failures += (failures.empty() ? "" : "\n") +
                    FileError("cannot write file: ", psPath, psFile.reason);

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
        m_host.MessageBox(FileError("cannot read file: ", *path, loaded.file.reason),
                          MessageIcon::Error);
        Repaint();
        return;
    }
    switch (loaded.status) {
    case ParseStatus::Done:
        break;
    case ParseStatus::BadSignature:
        m_host.MessageBox("wrong file format", MessageIcon::Error);
        Repaint();
        return;
    case ParseStatus::NoCoord:
        m_host.MessageBox("wrong file format - no coord", MessageIcon::Error);
        Repaint();
        return;
    case ParseStatus::TooManyPoints:
    case ParseStatus::Reading:
        m_host.MessageBox("wrong file format - more than 1000000 points", MessageIcon::Error);
        Repaint();
        return;
    }

    m_host.SetDocumentTitle(FileNameOf(*path));
    Repaint();
    m_host.MessageBox("loaded successfully", MessageIcon::Information);
}
