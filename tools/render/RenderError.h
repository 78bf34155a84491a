#pragma once

#include <stdexcept>

// A failure the user can act on. Its message is printed as the program's one-line error.
struct RenderError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A mistake in the command line itself: an unknown option, a bad value, an impossible combination.
struct UsageError : RenderError
{
    using RenderError::RenderError;
};

// The user asked the program to stop (Ctrl-C) while a file was being rendered.
struct InterruptedError : RenderError
{
    using RenderError::RenderError;
};
