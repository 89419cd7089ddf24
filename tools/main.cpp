/*
 * Passes the arguments after the program name to the tool dispatcher.
 */
#include "tools/tool_registry.h"

int main(int argc, char** argv) { return tools::Dispatch(tools::Args(argv + 1, argv + argc)); }
