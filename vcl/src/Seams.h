#pragma once
#include "vcl/Seams.h"

const TSeams& CurrentSeams();
