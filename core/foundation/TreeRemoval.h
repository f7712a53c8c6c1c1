#pragma once
// Removing a folder tree that another account may be changing while root removes it, as `rm -r`
// does: every step goes through a descriptor of the folder being emptied (openat, fstatat,
// unlinkat), no symbolic link is followed (a link is removed itself, never its target, also
// one swapped in for a folder while the walk runs), no other file system is entered, and only
// one folder is held open at a time, so a deep tree neither exhausts descriptors nor the stack.
// Going back up checks that the parent is still the folder the walk came from; a tree moved
// away under the walk is left where it went. May be called from any thread.

#include <QString>

namespace HX {

// Removes path: a file or a link itself, or a folder with everything in it. Links in the path's
// own parent folders are followed (the caller's folders); the last component is not. True when
// the path is gone; false, with why (when given), when something stayed.
bool removeTreeNoFollow(const QString& path, QString* why = nullptr);

} // namespace HX
