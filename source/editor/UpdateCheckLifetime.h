#pragma once

// Keeps the editor's update checks within the plug-in's lifetime. The processor holds one; when
// the last processor of the library goes, every pending check is cancelled and its thread is
// waited for (with a bound), so no thread of ours runs on after the host unloads the library.
struct UpdateCheckLifetime
{
    UpdateCheckLifetime();
    ~UpdateCheckLifetime();

    UpdateCheckLifetime (const UpdateCheckLifetime&) = delete;
    UpdateCheckLifetime& operator= (const UpdateCheckLifetime&) = delete;
};
