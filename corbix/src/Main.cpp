// corbix: makes the variable "a", renders it and writes the text and a line feed to
// standard output. The node travels through a reference of any type and back.

#include "BDD.h"
#include "RT.h"
#include "Ref.h"
#include "Stdio.h"
#include "Text.h"

namespace Main {

// Replaces the node in x by its text.
void Z(Ref::T& x) {
  BDD::T b = Ref::Narrow<BDD::T>(x);
  x = BDD::Format(b);
}

Ref::T P() {
  Ref::T x;
  x = BDD::New("a");
  Z(x);
  return x;
}

void Q() {
  Text::T text = Ref::Narrow<Text::T>(P());
  Stdio::Put(Text::Cat(text, "\n"));
}

}  // namespace Main

int main() {
  RT::Start();
  Main::Q();
  RT::Exit(0);
}
