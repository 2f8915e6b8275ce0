#pragma once

namespace amort {

// The seven colour numbers of a run, chosen once from the display question (see run/StartUp.h
// for the two sets). Each slot is named by its colour on a colour monitor; on a monochrome
// display it holds the monochrome value.
struct ColourScheme {
    int blue = 0;      // background and border of every screen from the title on
    int green = 0;     // the period totals of the screen listing
    int red = 0;       // the title box and the loan summary on screen
    int magenta = 0;   // the title's key prompt and the rule closing a period
    int white = 0;     // ordinary text; every highlight returns to it
    int lightCyan = 0; // hints, the year default, the credit line, the last payment's row
    int yellow = 0;    // title, headings, key prompts, the end of a schedule
};

} // namespace amort
