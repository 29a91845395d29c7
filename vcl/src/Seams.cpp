#include "Seams.h"

#include <utility>

namespace {
TSeams Installed;
}

void SetSeams(TSeams Seams) { Installed = std::move(Seams); }

const TSeams& CurrentSeams() { return Installed; }
