#include "Invoke.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

void TForm::CancelPressed() {
  for (TControl* Control : Controls()) {
    auto* Button = dynamic_cast<TButton*>(Control);
    if (Button && Button->Cancel() && Button->Enabled()) {
      Button->Click();
      return;
    }
  }
}

void TForm::DoCreate() {
  if (OnCreate) vcl::Invoke([this] { OnCreate(this); });
}
