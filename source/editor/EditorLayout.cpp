// Where every control of the effect face sits, and which of them are visible. The editor has a
// fixed size, but every rectangle follows from the width and height as computed here.
#include "PluginEditor.h"

#include <algorithm>

using namespace EditorTables;

namespace
{
// Controls whose top edge lies in the header (the logo and tab strip) are never shown.
constexpr int sectionAreaTop = 117;
} // namespace

void OrvellaAudioProcessorEditor::resized()
{
    const int w = getWidth();
    const int innerWidth = std::max (w - 48, 0); // between the two 24-pixel cheeks

    inputGainSlider.setBounds (innerWidth - 142, 9, 67, 67);
    inputGainLabel.setBounds (innerWidth - 142, 61, 67, 14);
    outputGainSlider.setBounds (innerWidth - 63, 9, 67, 67);
    outputGainLabel.setBounds (innerWidth - 63, 61, 67, 14);
    levelMeter.setBounds (42, 12, 186, 88);
    settingsButton.setBounds (w - 21, 12, 18, 18);

    // The strip runs from x = 44 to 44 + stripWidth; the last tab takes the remainder.
    const int stripWidth = std::max (w - 48, 40) - 40;
    const int tabWidth = stripWidth / numSections;
    for (int i = 0; i < numSections; ++i)
    {
        const int width = i < numSections - 1 ? tabWidth : stripWidth - (numSections - 1) * tabWidth;
        tabButtons[(size_t) i].setBounds (44 + i * tabWidth, 102, width, 28);
    }

    for (int i = 0; i < numSections; ++i)
    {
        collapseButtons[(size_t) i].setBounds (innerWidth - 34, 146, 40, 40);
        collapseButtons[(size_t) i].getProperties().set ("chevronAnim", (double) sectionExpansion[(size_t) i]);
        onSwitchOf (i).setBounds (64, 165, 60, 60);
    }

    layoutSectionRows();
    layoutBackPanel();
    applyVisibility();
}

void OrvellaAudioProcessorEditor::layoutSectionRows()
{
    const int sectionWidth = std::max (getWidth() - 48, 162);

    for (const auto& layoutRow : layoutRows)
    {
        const int firstX = 154 + std::max ((sectionWidth - layoutRow.span) / 2, 0);
        for (int c = 0; c < layoutRow.numCells; ++c)
        {
            const auto& cell = layoutRow.cells[(size_t) c];
            const auto& row = rowFor (cell.parameter);
            const int x = firstX + cell.dx;
            const int y = layoutRow.y + cell.dy;

            switch (row.kind)
            {
                case ControlKind::knob:
                    controlOf (row).setBounds (x, y, 100, 100);
                    captionOf (row)->setBounds (x, y + 85, 100, 14);
                    break;
                case ControlKind::switchKnob:
                    controlOf (row).setBounds (x, y, 100, 100);
                    break;
                case ControlKind::box:
                    captionOf (row)->setBounds (x, y, 132, 14);
                    controlOf (row).setBounds (x, y + 14, 132, 30);
                    break;
                case ControlKind::button:
                    controlOf (row).setBounds (x, y, 76, 22);
                    break;
            }
        }
    }
}

void OrvellaAudioProcessorEditor::applyVisibility()
{
    const bool effectFace = ! showingSettings;

    for (auto& tab : tabButtons)
        tab.setVisible (effectFace);

    // The collapse machinery runs, but its buttons stay hidden: no section can be collapsed by hand.
    for (auto& button : collapseButtons)
        button.setVisible (false);

    for (const auto& row : controlRows)
    {
        auto& control = controlOf (row);
        auto* caption = captionOf (row);

        if (row.section == globalStrip)
        {
            control.setVisible (effectFace);
            if (caption != nullptr)
                caption->setVisible (effectFace);
            continue;
        }

        const bool sectionShown = effectFace && row.section == selectedTab;
        if (isOnSwitch (row))
        {
            control.setVisible (sectionShown);
            continue;
        }

        const bool open = sectionShown && ! sectionCollapsed[(size_t) row.section];
        control.setVisible (open && control.getY() > sectionAreaTop);
        if (caption != nullptr)
            caption->setVisible (open && caption->getY() > sectionAreaTop);
    }

    levelMeter.setVisible (effectFace);
    settingsButton.setVisible (true);

    learnTable.setVisible (showingSettings);
    for (auto& button : learnButtons)
        button.setVisible (showingSettings);
    for (auto& label : learnLabels)
        label.setVisible (showingSettings);
    for (auto& label : learnGroupLabels)
        label.setVisible (showingSettings);
}
