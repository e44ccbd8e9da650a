// SPDX-License-Identifier: MIT
// A short record of the changes of the current polygon, for whoever keeps
// something worked out from it (the preview beside the polygon): a serial
// bumped by every change that goes through the view's edits, and for the
// last few of them which point a drag moved.
#pragma once

class EditJournal {
  public:
    static constexpr int kKept = 8;

    // The coordinates of point `index` changed, nothing else.
    void Moved(int index) noexcept {
        ++m_serial;
        m_moved[m_serial % kKept] = index;
    }
    // Anything may have changed: the count, the flags, any point.
    void Everything() noexcept { m_everything = ++m_serial; }

    unsigned long long Serial() const noexcept { return m_serial; }

    // Whether every change after serial `since` moved one point, each
    // still kept here; their points are then stored in `points` (at most
    // kKept, in order, repeats included) and their number in `count`. A
    // change written to the polygon without going through the view's edits
    // is not recorded: a reader that finds nothing recorded looks itself.
    bool MovedSince(unsigned long long since, int* points, int& count) const noexcept {
        count = 0;
        if (since >= m_serial || since < m_everything || m_serial - since > kKept)
            return false;
        for (unsigned long long s = since + 1; s <= m_serial; ++s)
            points[count++] = m_moved[s % kKept];
        return true;
    }

  private:
    unsigned long long m_serial = 0;
    unsigned long long m_everything = 0; // the serial of the last change of anything
    int m_moved[kKept] = {};
};
