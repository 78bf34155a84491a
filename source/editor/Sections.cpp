// Tabs, section enablement and the per-section collapse state. A section that is switched off
// keeps its controls in place but disabled and faded, and its tab's lamp turns red ("fxOn").
#include "PluginEditor.h"

#include <cmath>

using namespace EditorTables;

namespace
{
// The look and feel draws the tab's lamp from "fxOn"; repaint only when it changes.
void setTabEffectOn (juce::Button& tab, bool on)
{
    if ((bool) tab.getProperties().getWithDefault ("fxOn", on) != on)
        tab.repaint();
    tab.getProperties().set ("fxOn", on);
}

void setFaded (juce::Component& component, bool enabled, float fadedAlpha)
{
    // Both calls repaint only when the stored value changes, so an idle editor does not repaint.
    component.setEnabled (enabled);
    component.setAlpha (enabled ? 1.0f : fadedAlpha);
}
} // namespace

void OrvellaAudioProcessorEditor::updateSectionEnablement()
{
    // The switch knobs mirror their parameters through their attachments, host automation included.
    std::array<bool, numSections> on {};
    for (int i = 0; i < numSections; ++i)
        on[(size_t) i] = onSwitchOf (i).getValue() >= 0.5;

    for (const auto& row : controlRows)
    {
        if (row.section == globalStrip || isOnSwitch (row))
            continue;

        bool enabled = on[(size_t) row.section];
        // The sync division means something only while the echo is on and synced to the host.
        if (row.parameter == Param::echoSyncDivision && enabled)
            enabled = echoSyncOnSwitch.getValue() >= 0.5;

        setFaded (controlOf (row), enabled, row.fadedAlpha);
        if (auto* caption = captionOf (row))
            setFaded (*caption, enabled, fadedCaptionAlpha);
    }
    showSyncDivision();

    for (int i = 0; i < numSections; ++i)
        tabButtons[(size_t) i].setToggleState (i == selectedTab, juce::dontSendNotification);
    for (int i = 0; i < numSections; ++i)
        setTabEffectOn (tabButtons[(size_t) i], on[(size_t) i]);
}

void OrvellaAudioProcessorEditor::showSyncDivision()
{
    const int item = syncDivisionItemForChoice (echoSyncDivisionChoice, echoSyncOnSwitch.getValue() >= 0.5);
    if (echoSyncDivisionBox.getSelectedItemIndex() != item)
        echoSyncDivisionBox.setSelectedItemIndex (item, juce::dontSendNotification);
}

bool OrvellaAudioProcessorEditor::stepSectionExpansion()
{
    bool moved = false;
    for (size_t i = 0; i < sectionExpansion.size(); ++i)
    {
        const float target = sectionCollapsed[i] ? 0.0f : 1.0f;
        const float previous = sectionExpansion[i];
        float next = previous + (target - previous) * 0.24f;
        if (std::abs (target - next) < 0.0015f)
            next = target;
        moved = moved || std::abs (next - previous) > 0.0001f;
        sectionExpansion[i] = next;
    }
    return moved;
}

void OrvellaAudioProcessorEditor::selectTab (int tab)
{
    // The tabs' toggle states follow at the next enablement pass.
    selectedTab = tab;
    resized();
    repaint();
}

void OrvellaAudioProcessorEditor::toggleSectionCollapsed (int section)
{
    sectionCollapsed[(size_t) section] = ! sectionCollapsed[(size_t) section];
    resized();
    repaint();
}
