#include "GameFixture.h"

#include "vcl/Forms.h"
#include "vcl/PortMapping.h"
#include "vcl/Seams.h"
#include "window/Unit1.h"

void GameFixture::SetUp() {
  PrepareToolkit();
  Application.Initialize();
  // The tests host on loopback: the test machine's router is never asked.
  vcl::SetPortMapping(false);
  SetSeams({[this](const std::string& Text) {
              Messages.push_back(Text);
              if (WhileMessageShown) WhileMessageShown(Text);
            },
            [this](unsigned Milliseconds) { Sleeps.push_back(Milliseconds); },
            {}});
  Application.CreateForm(Form1);
}

void GameFixture::TearDown() { SetSeams({}); }
