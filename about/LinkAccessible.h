#pragma once
// What screen readers learn of the About box's links: each is a link (not a label),
// named by its text or its accessible name, and can be followed through them.
namespace vuvide {

// Makes LinkLabel known to Qt's accessibility; once per program, later calls do nothing.
void InstallLinkAccessibility();

}  // namespace vuvide
