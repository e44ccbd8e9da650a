// SPDX-License-Identifier: MIT
// Curve > Scheme Family...: a family of refinement schemes and its
// parameter, for the family step and the family's preview entry.
#pragma once

#include <optional>
#include <utility>

#include "refine/SchemeFamilies.h"

class QWidget;

struct FamilyChoice {
    Family family = Family::FourPoint;
    SchemeParameters parameters;
};

// Shows the dialog over `owner`, starting from `current`; nothing when it
// was cancelled. OK is offered only for a parameter that makes a member.
std::optional<FamilyChoice> AskSchemeFamily(QWidget& owner, const FamilyChoice& current);
