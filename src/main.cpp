#include "platform/app/app.h"

int main(int argc, char** argv) {
  return sky::RunApp(argc, argv);
}
