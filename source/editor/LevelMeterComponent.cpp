#include "editor/LevelMeterComponent.h"

#include "PluginProcessor.h"
#include "editor/Assets.h"

#include <algorithm>
#include <cmath>

namespace
{
// One row of the meter in the box (x, y, bw, bh): the caption column on the left, then the bar.
void drawMeterRow (juce::Graphics& g, float x, float y, float bw, float bh, const juce::String& text, float fraction)
{
    const auto lw = std::min (bw, 26.0f);
    const auto barW = std::max (bw - lw - 4.0f, 0.0f);
    const auto barH = std::max (std::max (bh - 6.0f, 0.0f) / 2.0f, 4.0f);
    const auto left = x + lw + (bw - lw) / 2.0f - barW / 2.0f;
    const auto top = y + bh / 2.0f - barH / 2.0f;

    g.setColour (juce::Colour (0xff060708));
    g.fillRoundedRectangle (left, top, barW, barH, 2.2f);

    const auto fillW = std::min (barW, juce::jlimit (0.0f, 1.0f, fraction) * barW);
    const auto centreY = top + barH / 2.0f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb01008), left, centreY, juce::Colour (0xffff4020),
                                             left + fillW, centreY, false));
    g.fillRoundedRectangle (left, top, fillW, barH, 2.0f);

    g.setColour (juce::Colour (0xfff1ecdf));
    g.setFont (makeBodyMonoFont (8.2f, juce::Font::bold, 0.01f));
    g.drawText (text, juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (lw), juce::roundToInt (bh),
                juce::Justification::centred, false);
}
} // namespace

LevelMeterComponent::LevelMeterComponent (OrvellaAudioProcessor& processor) : processorRef (processor)
{
    startTimer (timerPeriodMs);
}

LevelMeterComponent::~LevelMeterComponent() { stopTimer(); }

float LevelMeterComponent::barFraction (float level) noexcept
{
    const auto dB = 20.0f * std::log10 (std::max (level, 0.0001f));
    if (dB < -60.0f)
        return 0.0f;
    return (std::min (dB, 0.0f) + 60.0f) / 60.0f;
}

void LevelMeterComponent::paint (juce::Graphics& g)
{
    const auto a = std::max (static_cast<float> (getWidth()) - 4.0f, 0.0f);
    const auto H = std::max (static_cast<float> (getHeight()) - 12.0f, 0.0f);
    if (a <= 0.0f || H <= 0.0f)
        return;

    // The second row starts a little above the end of the first, so the two bars sit close.
    const auto e = std::min (H, (H - 3.0f) / 2.0f);
    const auto gap = std::min (H - e, 3.0f);
    drawMeterRow (g, 2.0f, 6.0f, a, e, "IN", shownInFraction);
    drawMeterRow (g, 2.0f, e + gap - 4.0f, a, H - e - gap, "OUT", shownOutFraction);
}

void LevelMeterComponent::resized() {}

bool LevelMeterComponent::advanceDisplay() noexcept
{
    const auto in = processorRef.inputLevel.load();
    const auto out = processorRef.outputLevel.load();
    displayIn = smoothingPerTick * displayIn + (1.0f - smoothingPerTick) * in;
    displayOut = smoothingPerTick * displayOut + (1.0f - smoothingPerTick) * out;

    // The bars are drawn from the fractions taken at the last tick that moved them. A bar is at
    // most a few hundred pixels long, so a change of 1e-5 of its length moves its end by less
    // than a hundredth of a pixel: such ticks keep the picture and ask for no repaint.
    const auto inFraction = barFraction (displayIn);
    const auto outFraction = barFraction (displayOut);
    constexpr float unseen = 1.0e-5f;
    if (std::abs (inFraction - shownInFraction) <= unseen && std::abs (outFraction - shownOutFraction) <= unseen)
        return false;

    shownInFraction = inFraction;
    shownOutFraction = outFraction;
    return true;
}

void LevelMeterComponent::timerCallback()
{
    if (advanceDisplay())
        repaint();
}
