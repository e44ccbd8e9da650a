// SPDX-License-Identifier: MIT
// The title-only document.
#include "app/CQuorvDoc.h"

// Renames through SetTitle, so a listener, if set, hears of the new document too.
bool CQuorvDoc::OnNewDocument() {
    SetTitle("Untitled");
    return true;
}

void CQuorvDoc::SetTitle(const std::string& title) {
    m_strTitle = title;
    if (m_onTitle)
        m_onTitle();
}
