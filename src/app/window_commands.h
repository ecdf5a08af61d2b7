#pragma once

// Connects the sample windows' commands that other parts of the program
// carry out (effects, analysis windows, the mix levels) to those parts.
void InstallWindowCommands();
