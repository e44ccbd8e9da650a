// SPDX-License-Identifier: MIT
// A canvas view whose dialogs wander off to another folder, working in a
// scratch folder of its own, with helpers for files and the polygon.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/commands/CommandTable.h"
#include "app/commands/EditorSession.h"
#include "editor/CQuorvView.h"
#include "io/PointFile.h"
#include "io/PointFileCommands.h"
#include "support/ModelFixture.h"
#include "support/RecordingHost.h"
#include "support/SamePolygon.h"

// File dialogs change the current directory, as real ones may; the commands
// must put it back.
class WanderingHost : public RecordingHost {
  public:
    std::optional<std::string> AskOpenFileName() override {
        Wander();
        return RecordingHost::AskOpenFileName();
    }
    std::optional<std::string> AskSaveFileName() override {
        Wander();
        return RecordingHost::AskSaveFileName();
    }

  private:
    static void Wander() { EXPECT_EQ(::chdir("/"), 0); }
};

inline std::string CurrentDir() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

class IoFixture : public ::testing::Test {
  protected:
    WanderingHost host;
    EditorSession session{host};
    CQuorvView& view = session.view;
    std::string dir;   // scratch folder, the current directory during the test
    std::string start; // current directory before the test

    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path() / "quorv-io-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        start = CurrentDir();
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        view.State().m_halfHeight = 200.5f;
    }
    void TearDown() override {
        EXPECT_EQ(::chdir(start.c_str()), 0);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

  public:
    std::string Path(const std::string& name) const { return dir + "/" + name; }

  protected:
    // Names in the scratch folder: shows stray temporary files.
    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.insert(e.path().filename().string());
        return names;
    }

    void SetPoints(const std::vector<CurvePoint>& pts) { SetPolygon(view.Model(), pts); }
    std::vector<CurvePoint> Points() const { return Polygon(view.Model()); }
};

inline bool operator==(const CurvePoint& a, const CurvePoint& b) {
    return a.x == b.x && a.y == b.y && a.bStatic == b.bStatic;
}

inline std::ostream& operator<<(std::ostream& os, const CurvePoint& p) {
    os.precision(17);
    return os << "(" << p.x << ", " << p.y << (p.bStatic ? ", static)" : ")");
}

inline std::vector<CurvePoint> WithoutStatic(std::vector<CurvePoint> pts) {
    for (CurvePoint& p : pts)
        p.bStatic = false;
    return pts;
}

inline const std::string kSignature(POINT_FILE_SIGNATURE);
