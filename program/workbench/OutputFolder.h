// The output folder row of the main window: Browse (button 1015) chooses the folder that every
// job of a run writes into.
// Threads: user-interface thread.
#pragma once

class IConverterWindow;

// Shows the folder browser; a chosen folder (with a final "/") becomes the window's output
// folder. Whether chosen or cancelled, the window's folder is then copied into OutputPath of
// theSettings. Refused while a run is in progress.
void BrowseOutputFolder(IConverterWindow& window);

constexpr const char* kBrowseFolderTitle = "Select output videos folder";
