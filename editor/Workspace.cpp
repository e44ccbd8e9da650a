// The workspace's storage and the small operations every subsystem shares.
#include <sys/mman.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "editor/CQuorvView.h"
#include "editor/WorkerPool.h"

namespace {
constexpr std::size_t kHugePage = 2u << 20;
}

void PointArrayDeleter::operator()(CurvePoint* p) const noexcept {
    ::operator delete[](p, std::align_val_t{kHugePage});
}

PointArray AllocatePointArray(std::size_t n) {
    const std::size_t bytes = n * sizeof(CurvePoint);
    // Raw storage: CurvePoint is an implicit-lifetime type, so the records
    // exist without being written, and no page is touched here.
    void* raw = ::operator new[](bytes, std::align_val_t{kHugePage});
    // Fewer page faults on the first refinement step; the kernel may ignore it.
    ::madvise(raw, bytes, MADV_HUGEPAGE);
    return PointArray(static_cast<CurvePoint*>(raw));
}

CQuorvView::CQuorvView(ViewHost& host)
    : m_points(AllocatePointArray(kWorkCapacity)), m_prevPoints(AllocatePointArray(kMaxPoints)),
      m_work(AllocatePointArray(kWorkCapacity)), m_host(host) {
    // The helpers of large steps and loads are started now rather than
    // inside the first command that wants them.
    WorkerPool::Instance();
}

void CQuorvView::BackupPoints() {
    if (m_nPoints <= 0)
        return;
    std::memcpy(m_prevPoints.get(), m_points.get(), sizeof(CurvePoint) * m_nPoints);
    m_nPrevPoints = m_nPoints;
}

void CQuorvView::ClearStaticFlags() {
    CurvePoint* p = m_points.get();
    for (int i = 0; i < m_nPoints; ++i)
        p[i].bStatic = false;
}

bool CQuorvView::IsClosed() const noexcept {
    return IsClosedPolygon(m_points.get(), m_nPoints);
}

void CQuorvView::Repaint() {
    m_host.RedrawWindow();
}
