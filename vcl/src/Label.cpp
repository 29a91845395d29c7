#include "vcl/StdCtrls.h"

void TLabel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  ApplyTextPosition();
}

void TLabel::SetLayout(TTextLayout Value) {
  FLayout = Value;
  ApplyTextPosition();
}

void TLabel::SetAutoSize(bool Value) {
  FAutoSize = Value;
  FitToText();
}
