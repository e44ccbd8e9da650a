// SPDX-License-Identifier: MIT
// The workspace's storage and the small operations every step shares.
#include "editor/Workspace.h"

#include <cstring>

// Arrays are allocated at full capacity and then reused: a backup copies into the previous
// polygon's array, while refinement steps take spare arrays from the pool and give them back when
// destroyed.
PointArray AllocatePointArray(std::size_t n) {
    // Default-initialised records: no page is touched until it is written.
    return PointArray(new CurvePoint[n]);
}

Workspace::Workspace()
    : m_points(AllocatePointArray(kWorkCapacity)), m_prevPoints(AllocatePointArray(kMaxPoints)),
      m_work(AllocatePointArray(kWorkCapacity)) {}

void Workspace::BackupPoints() {
    if (m_nPoints <= 0)
        return;
    // The count must not exceed kMaxPoints here: m_points has room for 2,000,000 records, the
    // backup for half that.
    std::memcpy(m_prevPoints.get(), m_points.get(),
                sizeof(CurvePoint) * static_cast<std::size_t>(m_nPoints));
    SetPreviousCount(m_nPoints);
}

void Workspace::ClearStaticFlags() {
    m_edits.ClearStaticFlags();
}

bool Workspace::IsClosed() const noexcept {
    return IsClosedPolygon(m_points.get(), m_nPoints);
}

PooledArray ArrayPool::Take() {
    // The touched count travels with the array, so its resident pages stay counted.
    if (m_count > 0)
        return std::move(m_spares[--m_count]);
    return {AllocatePointArray(kMaxPoints), 0};
}

void ArrayPool::Give(PooledArray array) noexcept {
    // With both spares held, the array is freed on return, since the parameter owns it.
    if (array.data && m_count < kSpares)
        m_spares[m_count++] = std::move(array);
}

std::size_t ArrayPool::Bytes() const noexcept {
    std::size_t bytes = 0;
    for (int i = 0; i < m_count; ++i)
        bytes += sizeof(CurvePoint) * static_cast<std::size_t>(m_spares[i].touched);
    return bytes;
}
