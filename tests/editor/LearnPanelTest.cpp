// The settings face through the real editor: the learn rows, learning from real controller
// messages sent through processBlock, and scrolling the table by every input.
#include "PluginEditor.h"
#include "support/MessagePump.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

template <typename Tag>
struct EditorInspector;

namespace
{
struct LearnTag
{
};
} // namespace

template <>
struct EditorInspector<LearnTag>
{
    using Editor = OrvellaAudioProcessorEditor;
    static int offset (const Editor& e) { return e.learnScrollOffset; }
    static int maxOffset (const Editor& e) { return e.maxLearnScroll; }
    static int armedSlot (const Editor& e) { return e.armedLearnSlot; }
    static juce::Rectangle<int> track (const Editor& e) { return e.learnScrollTrack; }
    static juce::Rectangle<int> thumb (const Editor& e) { return e.learnScrollThumb; }
    static juce::Rectangle<int> rowsArea (const Editor& e) { return e.learnRowsArea; }
    static juce::Slider& amountKnob (Editor& e) { return e.pitchCorrectAmountSlider; }
};

namespace
{
using Inspect = EditorInspector<LearnTag>;
using Rect = juce::Rectangle<int>;

const Rect parked { -10000, -10000, 1, 1 };
const juce::Colour rowTextColour { 0xe69aa2ad };
const juce::Colour groupTextColour { 0xf2f1d34a };

// The learn table as the user sees it: group headers in display order, each row's text and the
// parameter its controller drives.
const std::vector<std::string> groupNames { "PITCH", "ALTER",  "TONE",   "COMP",  "AIR",
                                            "ECHO",  "REVERB", "DE-ESS", "GLOBAL" };

struct RowCase
{
    int group;
    const char* text;
    const char* parameterId;
};

const std::vector<RowCase> tableRows {
    { 0, "PITCH CORRECT ON", "pitchCorrectOn" },
    { 0, "PITCH CORRECT AMOUNT", "pitchCorrectAmount" },
    { 0, "PITCH RETUNE SPEED", "pitchCorrectRetuneSpeed" },
    { 0, "PITCH TOLERANCE", "pitchCorrectTolerance" },
    { 0, "PITCH HUMANIZE", "pitchCorrectHumanize" },
    { 0, "PITCH VIBRATO PRESERVE", "pitchCorrectVibratoPreserve" },
    { 0, "PITCH KEY", "pitchCorrectKey" },
    { 0, "PITCH SCALE", "pitchCorrectScale" },
    { 1, "ALTER ON", "alterOn" },
    { 1, "PITCH", "pitch" },
    { 1, "FORMANT", "formant" },
    { 1, "HARD TUNE", "hardTune" },
    { 1, "ROBOT", "robot" },
    { 1, "DRIVE", "drive" },
    { 1, "ALTER MIX", "alterMix" },
    { 2, "TONE ON", "toneOn" },
    { 2, "TONE HIGH PASS", "toneHighPass" },
    { 2, "TONE BODY", "toneBody" },
    { 2, "TONE PRESENCE", "tonePresence" },
    { 3, "COMP ON", "vocalCompOn" },
    { 3, "COMP THRESHOLD", "vocalCompThreshold" },
    { 3, "COMP RATIO", "vocalCompRatio" },
    { 3, "COMP MIX", "vocalCompMix" },
    { 3, "COMP ATTACK", "vocalCompAttack" },
    { 3, "COMP RELEASE", "vocalCompRelease" },
    { 4, "AIR ON", "airOn" },
    { 4, "AIR", "air" },
    { 4, "AIR DETAIL", "airDetail" },
    { 4, "AIR MIX", "airMix" },
    { 4, "AIR SMOOTH", "airSmooth" },
    { 5, "ECHO ON", "echoOn" },
    { 5, "ECHO TIME", "echoTime" },
    { 5, "ECHO FEEDBACK", "echoFeedback" },
    { 5, "ECHO STYLE", "echoStyle" },
    { 5, "ECHO STEREO", "echoStereo" },
    { 5, "ECHO LOW CUT", "echoLowCut" },
    { 5, "ECHO HIGH CUT", "echoHighCut" },
    { 5, "ECHO SATURATION", "echoSaturation" },
    { 5, "ECHO MIX", "echoMix" },
    { 5, "ECHO SYNC ON", "echoSyncOn" },
    { 5, "ECHO SYNC DIVISION", "echoSyncDivision" },
    { 5, "ECHO DUCKING", "echoDucking" },
    { 6, "REVERB ON", "reverbOn" },
    { 6, "REVERB TYPE", "reverbType" },
    { 6, "REVERB PRE-DELAY", "reverbPreDelay" },
    { 6, "REVERB DECAY", "reverbDecay" },
    { 6, "REVERB SIZE", "reverbSize" },
    { 6, "REVERB DAMP", "reverbDamp" },
    { 6, "REVERB LOW CUT", "reverbLowCut" },
    { 6, "REVERB MIX", "reverbMix" },
    { 7, "DE-ESSER ON", "deEsserOn" },
    { 7, "DE-ESSER LISTEN", "deEsserListen" },
    { 7, "DE-ESSER FREQ", "deEsserFreq" },
    { 7, "DE-ESSER THRESHOLD", "deEsserThreshold" },
    { 7, "DE-ESSER AMOUNT", "deEsserAmount" },
    { 7, "DE-ESSER MIX", "deEsserMix" },
    { 8, "INPUT", "inputGain" },
    { 8, "OUTPUT", "outputGain" },
};

juce::String buttonIdFor (const juce::String& rowText)
{
    return "midi-learn-button-" + rowText.toLowerCase().replaceCharacter (' ', '-');
}

// One editor on one prepared processor. The editor's own timer is stopped so that every tick in
// a test is one the test runs itself.
struct LearnFixture
{
    std::unique_ptr<OrvellaAudioProcessor> processor = makeProcessor();
    std::unique_ptr<OrvellaAudioProcessorEditor> editor = std::make_unique<OrvellaAudioProcessorEditor> (*processor);

    LearnFixture()
    {
        editor->stopTimer();
        editor->setVisible (true); // as in a host window, so that hit testing finds the children
    }

    // Every component in the editor's tree: the table's rows sit in a container of their own.
    std::vector<juce::Component*> descendants() const
    {
        std::vector<juce::Component*> found;
        const std::function<void (juce::Component&)> walk = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                found.push_back (child);
                walk (*child);
            }
        };
        walk (*editor);
        return found;
    }

    juce::TextButton& learnButton (const juce::String& rowText)
    {
        for (auto* component : descendants())
            if (component->getComponentID() == buttonIdFor (rowText))
                if (auto* button = dynamic_cast<juce::TextButton*> (component))
                    return *button;
        throw std::runtime_error ("no learn button for " + rowText.toStdString());
    }

    // A component's bounds in the editor's coordinates, wherever in the tree it sits.
    Rect inEditor (juce::Component& component) const
    {
        return editor->getLocalArea (&component, component.getLocalBounds());
    }

    juce::Button& gear() { return *dynamic_cast<juce::Button*> (editor->findChildWithID ("settings-button")); }

    // Labels of one kind (rows or group headers), told apart by their text colour.
    std::vector<juce::Label*> labels (juce::Colour colour)
    {
        std::vector<juce::Label*> found;
        for (auto* component : descendants())
            if (auto* label = dynamic_cast<juce::Label*> (component))
                if (label->findColour (juce::Label::textColourId) == colour)
                    found.push_back (label);
        return found;
    }

    juce::Label& rowLabel (const juce::String& rowText)
    {
        for (auto* label : labels (rowTextColour))
            if (label->getText() == rowText)
                return *label;
        throw std::runtime_error ("no row label " + rowText.toStdString());
    }

    // A click as the button delivers it: posted, then handled on the message thread.
    static void click (juce::Button& button)
    {
        button.triggerClick();
        runMessageLoopFor (5);
    }

    void tick() { static_cast<juce::Timer&> (*editor).timerCallback(); }

    void sendController (int controller, int value)
    {
        juce::AudioBuffer<float> buffer (2, 32);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
        processor->processBlock (buffer, midi);
    }

    float workingValue (const juce::String& parameterId)
    {
        return processor->getParameterTree().getRawParameterValue (parameterId)->load();
    }

    juce::NormalisableRange<float> rangeOf (const juce::String& parameterId)
    {
        return processor->getParameterTree().getParameter (parameterId)->getNormalisableRange();
    }

    void openSettings()
    {
        click (gear());
        ASSERT_TRUE (learnButton ("PITCH CORRECT ON").isVisible());
    }

    juce::MouseEvent mouseAt (int x, int y, juce::Point<int> pressedAt)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), juce::Point<int> (x, y).toFloat(),
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, editor.get(), editor.get(), now, pressedAt.toFloat(), now, 1, false);
    }

    // The editor only hears presses on its own empty space: a press on a row goes to the row.
    void press (int x, int y)
    {
        ASSERT_EQ (editor->getComponentAt (x, y), editor.get()) << x << ", " << y;
        downAt = { x, y };
        editor->mouseDown (mouseAt (x, y, downAt));
    }
    void dragTo (int x, int y) { editor->mouseDrag (mouseAt (x, y, downAt)); }
    void release (int x, int y) { editor->mouseUp (mouseAt (x, y, downAt)); }

    void wheel (float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        editor->mouseWheelMove (mouseAt (400, 200, { 400, 200 }), details);
    }

    int offset() const { return Inspect::offset (*editor); }

    juce::Point<int> downAt;
};

// Where every header, label and button of the table belongs at 900 x 400 for a scroll offset:
// the viewport is (44, 110, 796, 210), the columns start at 44, 313 and 582, a label is 191
// pixels wide and its button follows 8 pixels later.
struct ExpectedBounds
{
    std::vector<Rect> headers;
    std::map<std::string, std::pair<Rect, Rect>> rows; // label, button
};

ExpectedBounds expectedAt (int offset)
{
    constexpr int viewTop = 110, viewBottom = 320;
    const auto visible = [] (Rect r) { return r.getBottom() > viewTop && r.getY() < viewBottom; };

    ExpectedBounds expected;
    int y = viewTop - offset;
    size_t next = 0;
    for (int group = 0; group < 9; ++group)
    {
        const Rect header { 44, y, 796, 18 };
        expected.headers.push_back (visible (header) ? header : parked);
        int i = 0;
        for (; next < tableRows.size() && tableRows[next].group == group; ++next, ++i)
        {
            const int x = 44 + (i % 3) * 269;
            const Rect label { x, y + 18 + 24 * (i / 3), 191, 24 };
            const Rect button { x + 199, label.getY() + 2, 58, 20 };
            const bool shown = visible (label) || visible (button);
            expected.rows[tableRows[next].text] = { shown ? label : parked, shown ? button : parked };
        }
        y += 24 * ((i + 2) / 3) + 24;
    }
    return expected;
}

void expectTableAt (LearnFixture& f, int offset)
{
    ASSERT_EQ (f.offset(), offset);
    const auto expected = expectedAt (offset);
    const auto headers = f.labels (groupTextColour);
    ASSERT_EQ (headers.size(), groupNames.size());
    for (size_t g = 0; g < headers.size(); ++g)
        EXPECT_EQ (f.inEditor (*headers[g]), expected.headers[g]) << groupNames[g] << " at offset " << offset;
    for (const auto& row : tableRows)
    {
        const auto& [label, button] = expected.rows.at (row.text);
        EXPECT_EQ (f.inEditor (f.rowLabel (row.text)), label) << row.text << " at offset " << offset;
        EXPECT_EQ (f.inEditor (f.learnButton (row.text)), button) << row.text << " at offset " << offset;
    }
}
} // namespace

TEST (LearnPanel, EveryRowHasItsTextIdTooltipAndDrivesItsParameter)
{
    LearnFixture f;
    f.openSettings();

    const auto headers = f.labels (groupTextColour);
    ASSERT_EQ (headers.size(), groupNames.size());
    for (size_t g = 0; g < headers.size(); ++g)
    {
        EXPECT_EQ (headers[g]->getText(), juce::String (groupNames[g]));
        EXPECT_TRUE (headers[g]->isVisible());
    }
    ASSERT_EQ (f.labels (rowTextColour).size(), tableRows.size());

    // Each row learns its own controller number: its place in the table.
    for (size_t k = 0; k < tableRows.size(); ++k)
    {
        const auto& row = tableRows[k];
        auto& button = f.learnButton (row.text);
        EXPECT_EQ (button.getTooltip(), "Click to learn MIDI CC for " + juce::String (row.text));
        EXPECT_EQ (button.getButtonText(), "LEARN") << row.text;
        EXPECT_TRUE (button.isVisible()) << row.text;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), rowTextColour);
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), juce::Colour (0xfa9aa2ad));
        EXPECT_TRUE (f.rowLabel (row.text).isVisible()) << row.text;

        LearnFixture::click (button);
        EXPECT_EQ (button.getButtonText(), "...") << row.text;
        f.sendController ((int) k, 90);
        f.tick();
        EXPECT_EQ (button.getButtonText(), "CC" + juce::String ((int) k)) << row.text;
    }

    // Controller k now drives row k's parameter, and no row drives another's: at value 0 every
    // parameter sits at the bottom of its range, at 127 at the top.
    for (const int value : { 0, 127 })
    {
        juce::AudioBuffer<float> buffer (2, 32);
        buffer.clear();
        juce::MidiBuffer midi;
        for (size_t k = 0; k < tableRows.size(); ++k)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, (int) k, value), 0);
        f.processor->processBlock (buffer, midi);

        for (const auto& row : tableRows)
        {
            const auto range = f.rangeOf (row.parameterId);
            const float expected = value == 0 ? range.start : range.end;
            // The slot's line scale * x + offset lands on the range's end within float rounding.
            EXPECT_NEAR (f.workingValue (row.parameterId), expected, 1.0e-5f * (range.end - range.start))
                << row.text << " at value " << value;
        }
    }
}

TEST (LearnPanel, ArmLearnDisarmAndRearm)
{
    LearnFixture f;
    for (const auto& row : tableRows)
        ASSERT_EQ (f.learnButton (row.text).getButtonText(), "LEARN");
    f.openSettings();

    auto& amount = f.learnButton ("PITCH CORRECT AMOUNT");
    const double knobBefore = Inspect::amountKnob (*f.editor).getValue();
    auto& parameter = parameterObject (*f.processor, Param::pitchCorrectAmount);
    const float parameterBefore = parameter.getValue();

    LearnFixture::click (amount);
    EXPECT_EQ (amount.getButtonText(), "...");
    f.tick(); // nothing has moved yet
    EXPECT_EQ (amount.getButtonText(), "...");

    f.sendController (74, 100);
    f.tick();
    EXPECT_EQ (amount.getButtonText(), "CC74");
    EXPECT_EQ (Inspect::armedSlot (*f.editor), -1);
    EXPECT_EQ (f.processor->midiLearnCC[1].load(), 74);

    // From now on controller 74 sets the working value; the knob and the parameter stay put.
    f.sendController (74, 64);
    EXPECT_NEAR (f.workingValue ("pitchCorrectAmount"), 100.0f * 64.0f / 127.0f, 1.0e-4f);
    f.tick();
    EXPECT_EQ (Inspect::amountKnob (*f.editor).getValue(), knobBefore);
    EXPECT_EQ (parameter.getValue(), parameterBefore);

    // A controller moved before the click is not learned; the next one after it is.
    auto& echoMix = f.learnButton ("ECHO MIX");
    f.sendController (20, 1);
    LearnFixture::click (echoMix);
    f.tick();
    EXPECT_EQ (echoMix.getButtonText(), "...");
    f.sendController (21, 1);
    f.tick();
    EXPECT_EQ (echoMix.getButtonText(), "CC21");

    // Clicking an armed row again disarms it and shows what it showed before.
    auto& drive = f.learnButton ("DRIVE");
    LearnFixture::click (drive);
    LearnFixture::click (drive);
    EXPECT_EQ (drive.getButtonText(), "LEARN");
    f.sendController (22, 1);
    f.tick();
    EXPECT_EQ (drive.getButtonText(), "LEARN");
    EXPECT_EQ (f.processor->midiLearnCC[5].load(), -1);

    LearnFixture::click (amount);
    EXPECT_EQ (amount.getButtonText(), "...");
    LearnFixture::click (amount);
    EXPECT_EQ (amount.getButtonText(), "CC74");
    EXPECT_EQ (f.processor->midiLearnCC[1].load(), 74);

    // With one row armed, clicking another restores the first and arms the second.
    auto& robot = f.learnButton ("ROBOT");
    LearnFixture::click (drive);
    LearnFixture::click (robot);
    EXPECT_EQ (drive.getButtonText(), "LEARN");
    EXPECT_EQ (robot.getButtonText(), "...");
    LearnFixture::click (amount);
    EXPECT_EQ (robot.getButtonText(), "LEARN");
    LearnFixture::click (robot);
    EXPECT_EQ (amount.getButtonText(), "CC74");
    f.sendController (30, 1);
    f.tick();
    EXPECT_EQ (robot.getButtonText(), "CC30");
    EXPECT_EQ (drive.getButtonText(), "LEARN");
    EXPECT_EQ (amount.getButtonText(), "CC74");

    // Relearning a bound row replaces its controller; nothing else removes a binding.
    LearnFixture::click (amount);
    f.sendController (75, 1);
    f.tick();
    EXPECT_EQ (amount.getButtonText(), "CC75");
    EXPECT_EQ (f.processor->midiLearnCC[1].load(), 75);
}

TEST (LearnPanel, TwoRowsOnOneController)
{
    LearnFixture f;
    f.openSettings();
    for (const char* row : { "TONE BODY", "TONE PRESENCE" })
    {
        LearnFixture::click (f.learnButton (row));
        f.sendController (11, 0);
        f.tick();
        EXPECT_EQ (f.learnButton (row).getButtonText(), "CC11") << row;
    }

    f.sendController (11, 127);
    EXPECT_NEAR (f.workingValue ("toneBody"), 12.0f, 1.0e-5f);
    EXPECT_NEAR (f.workingValue ("tonePresence"), 12.0f, 1.0e-5f);
    f.sendController (11, 0);
    EXPECT_NEAR (f.workingValue ("toneBody"), -12.0f, 1.0e-5f);
    EXPECT_NEAR (f.workingValue ("tonePresence"), -12.0f, 1.0e-5f);
}

TEST (LearnPanel, LearnsWhileThePanelIsClosedAndAReopenedEditorShowsTheBindings)
{
    LearnFixture f;
    f.openSettings();
    auto& reverbMix = f.learnButton ("REVERB MIX");
    LearnFixture::click (reverbMix);
    LearnFixture::click (f.gear());
    EXPECT_FALSE (reverbMix.isVisible());
    EXPECT_EQ (reverbMix.getButtonText(), "...");

    f.sendController (93, 127);
    f.tick();
    EXPECT_EQ (reverbMix.getButtonText(), "CC93");
    f.sendController (93, 0);
    EXPECT_EQ (f.workingValue ("reverbMix"), 0.0f);

    // A number out of the controller range is held to 127 (only a faulty writer could store it).
    LearnFixture::click (f.learnButton ("OUTPUT"));
    f.processor->lastMidiCC.store (300);
    f.tick();
    EXPECT_EQ (f.processor->midiLearnCC[21].load(), 127);

    // Bindings live in the processor: a new editor starts from them, disarmed and closed.
    f.editor = std::make_unique<OrvellaAudioProcessorEditor> (*f.processor);
    f.editor->stopTimer();
    EXPECT_EQ (f.learnButton ("REVERB MIX").getButtonText(), "CC93");
    EXPECT_EQ (f.learnButton ("OUTPUT").getButtonText(), "CC127");
    EXPECT_EQ (f.learnButton ("INPUT").getButtonText(), "LEARN");
    EXPECT_FALSE (f.learnButton ("REVERB MIX").isVisible());
    EXPECT_EQ (Inspect::armedSlot (*f.editor), -1);
}

TEST (LearnPanel, TheEditorsOwnTimerRunsThePoll)
{
    LearnFixture f;
    f.editor->startTimer (33);
    f.openSettings();
    auto& air = f.learnButton ("AIR");
    LearnFixture::click (air);
    f.sendController (5, 10);

    // Bounded wait: the timer fires every 33 ms.
    for (int i = 0; i < 100 && air.getButtonText() == "..."; ++i)
        runMessageLoopFor (10);
    EXPECT_EQ (air.getButtonText(), "CC5");
}

TEST (LearnScroll, TableLayoutFollowsTheOffset)
{
    LearnFixture f;
    // Closed: every row is hidden and nothing scrolls.
    EXPECT_FALSE (f.rowLabel ("PITCH KEY").isVisible());
    f.wheel (-1.0f);
    EXPECT_EQ (f.offset(), 0);

    f.openSettings();
    EXPECT_EQ (Inspect::rowsArea (*f.editor), Rect (44, 110, 796, 210));
    EXPECT_EQ (Inspect::track (*f.editor), Rect (848, 110, 8, 210));
    EXPECT_EQ (Inspect::maxOffset (*f.editor), 534);
    EXPECT_EQ (Inspect::thumb (*f.editor), Rect (848, 110, 8, 59));
    expectTableAt (f, 0);

    // The wheel moves 56 pixels per unit, down the table for a negative delta, within 0 to 534.
    struct WheelCase
    {
        float delta;
        int offset;
    };
    const WheelCase wheelCases[] = {
        { 1.0f, 0 }, { -1.0f, 56 }, { -0.23f, 69 }, { 0.004f, 69 }, { -10.0f, 534 }, { -1.0f, 534 }, { 1.0f, 478 },
    };
    for (const auto& c : wheelCases)
    {
        f.wheel (c.delta);
        EXPECT_EQ (f.offset(), c.offset) << "wheel " << c.delta;
    }
    expectTableAt (f, 478);
    // Thumb at the nearest of 478 / 534 of its 151 pixels of travel.
    EXPECT_EQ (Inspect::thumb (*f.editor), Rect (848, 110 + 135, 8, 59));

    for (const int offset : { 17, 56, 300, 534 })
    {
        f.wheel (-20.0f);
        f.press (306, 230); // the gap between the first two columns
        f.dragTo (306, 230 + 534 - offset);
        f.release (306, 230 + 534 - offset);
        expectTableAt (f, offset);
    }
}

TEST (LearnScroll, EveryInputMovesTheOffset)
{
    LearnFixture f;
    f.openSettings();

    // Content drag from empty space inside the viewport: the content follows the mouse.
    f.press (306, 300);
    f.dragTo (306, 200);
    EXPECT_EQ (f.offset(), 100);
    f.dragTo (306, 250);
    EXPECT_EQ (f.offset(), 50);
    f.dragTo (306, -1000);
    EXPECT_EQ (f.offset(), 534);
    f.dragTo (306, 2000);
    EXPECT_EQ (f.offset(), 0);
    f.release (306, 2000);
    f.dragTo (306, 100); // no drag in progress
    EXPECT_EQ (f.offset(), 0);

    // Presses outside the viewport and the bar start nothing.
    for (const auto point : { juce::Point<int> (30, 200), juce::Point<int> (400, 90), juce::Point<int> (400, 320),
                              juce::Point<int> (843, 200) })
    {
        f.press (point.x, point.y);
        f.dragTo (point.x, point.y - 100);
        f.release (point.x, point.y - 100);
        EXPECT_EQ (f.offset(), 0) << point.toString();
    }

    // Thumb drag: 151 pixels of travel span the 534 pixels of offset; the press itself does not jump.
    f.press (850, 130);
    EXPECT_EQ (f.offset(), 0);
    f.dragTo (850, 140);
    EXPECT_EQ (f.offset(), 35); // nearest of 534 / 151 * 10
    f.dragTo (850, 130 + 151);
    EXPECT_EQ (f.offset(), 534);
    EXPECT_EQ (Inspect::thumb (*f.editor), Rect (848, 261, 8, 59));
    f.dragTo (850, 0);
    EXPECT_EQ (f.offset(), 0);
    f.release (850, 0);

    // Track click: the thumb centres on the click as far as the range allows, then drags on.
    struct TrackCase
    {
        int y, offset;
    };
    const TrackCase trackCases[] = {
        { 200, 216 }, // thumb top 200 - 29 = 171: nearest of 61 / 151 * 534
        { 315, 534 }, // below the farthest thumb position
        { 115, 0 },   // above the nearest one
    };
    for (const auto& c : trackCases)
    {
        f.wheel (c.offset == 0 ? -20.0f : 20.0f); // start from the other end
        const auto thumb = Inspect::thumb (*f.editor);
        ASSERT_FALSE (thumb.contains (850, c.y)) << c.y;
        f.press (850, c.y);
        EXPECT_EQ (f.offset(), c.offset) << "track click at " << c.y;
        EXPECT_TRUE (Inspect::thumb (*f.editor).contains (850, c.y) || c.offset == 0 || c.offset == 534);
        f.dragTo (850, c.y - 10);
        EXPECT_EQ (f.offset(), juce::jlimit (0, 534, c.offset - 35)) << "dragging on from " << c.y;
        f.release (850, c.y - 10);
    }

    // Reopening the panel shows the top of the table.
    f.wheel (-5.0f);
    ASSERT_EQ (f.offset(), 280);
    LearnFixture::click (f.gear());
    LearnFixture::click (f.gear());
    expectTableAt (f, 0);
}

TEST (LearnScroll, OnlyThePartOfARowInsideTheViewportTakesPresses)
{
    LearnFixture f;
    f.openSettings();
    f.wheel (-16.0f / 56.0f);
    ASSERT_EQ (f.offset(), 16);

    // The PITCH header spans y = 94 to 112 and the TONE ON button y = 306 to 326; the viewport
    // runs from 110 to 320. Above and below it the editor takes the press.
    auto* pitchHeader = f.labels (groupTextColour).front();
    auto& toneOn = f.learnButton ("TONE ON");
    ASSERT_EQ (f.inEditor (*pitchHeader), Rect (44, 94, 796, 18));
    ASSERT_EQ (f.inEditor (toneOn), Rect (243, 306, 58, 20));

    EXPECT_EQ (f.editor->getComponentAt (60, 111), pitchHeader);
    EXPECT_EQ (f.editor->getComponentAt (60, 105), f.editor.get());
    EXPECT_EQ (f.editor->getComponentAt (270, 315), &toneOn);
    EXPECT_EQ (f.editor->getComponentAt (270, 322), f.editor.get());
}

TEST (LearnScroll, AShorterOrTallerEditorKeepsTheOffsetInRange)
{
    LearnFixture f;
    f.openSettings();
    f.wheel (-20.0f);
    ASSERT_EQ (f.offset(), 534);

    // Viewport 810, taller than the table: nothing scrolls and the thumb is the whole track.
    f.editor->setSize (900, 1000);
    EXPECT_EQ (Inspect::maxOffset (*f.editor), 0);
    EXPECT_EQ (f.offset(), 0);
    EXPECT_EQ (Inspect::thumb (*f.editor), Inspect::track (*f.editor));
    EXPECT_EQ (f.inEditor (f.learnButton ("OUTPUT")), Rect (512, 110 + 696 + 18 + 2, 58, 20));
    f.wheel (-1.0f);
    f.press (850, 500);
    f.dragTo (850, 400);
    f.release (850, 400);
    EXPECT_EQ (f.offset(), 0);

    // Viewport 80: offsets 0 to 664 and a thumb held at 24 pixels.
    f.editor->setSize (900, 270);
    EXPECT_EQ (Inspect::maxOffset (*f.editor), 664);
    EXPECT_EQ (Inspect::thumb (*f.editor), Rect (848, 110, 8, 24));
    f.wheel (-20.0f);
    EXPECT_EQ (f.offset(), 664);
    EXPECT_EQ (Inspect::thumb (*f.editor), Rect (848, 166, 8, 24));
    EXPECT_EQ (f.inEditor (f.learnButton ("OUTPUT")), Rect (512, 110 + 696 + 18 + 2 - 664, 58, 20));
    EXPECT_EQ (f.inEditor (f.learnButton ("PITCH CORRECT ON")), parked);
}

TEST (LearnPanel, PicturesOfTheSettingsFace)
{
    // Written next to the test program's folder, to build/pictures/, for looking at by eye.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getParentDirectory()
                            .getChildFile ("pictures");
    ASSERT_TRUE (folder.createDirectory());

    LearnFixture f;
    f.processor->midiLearnCC[1].store (74); // PITCH CORRECT AMOUNT
    f.processor->midiLearnCC[21].store (7); // OUTPUT
    f.editor = std::make_unique<OrvellaAudioProcessorEditor> (*f.processor);
    f.editor->stopTimer();
    f.openSettings();
    LearnFixture::click (f.learnButton ("PITCH RETUNE SPEED"));

    const auto snapshot = [&] { return f.editor->createComponentSnapshot (f.editor->getLocalBounds()); };
    const auto save = [&] (const char* name, const juce::Image& image)
    {
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    };

    // The thumb's yellow sits at the top of the track, then at its bottom.
    const auto thumbShown = [&] (int y)
    {
        const auto pixel = f.editor->createComponentSnapshot (f.editor->getLocalBounds()).getPixelAt (852, y);
        return pixel.getRed() > 0xc0 && pixel.getBlue() < 0x80;
    };

    const auto top = snapshot();
    save ("settings-top.png", top);
    EXPECT_TRUE (thumbShown (112) && thumbShown (167));
    EXPECT_FALSE (thumbShown (172) || thumbShown (318));

    f.wheel (-20.0f);
    ASSERT_EQ (f.offset(), 534);
    save ("settings-end.png", snapshot());
    EXPECT_TRUE (thumbShown (263) && thumbShown (318));
    EXPECT_FALSE (thumbShown (112) || thumbShown (258));

    // Part way, the PITCH header reaches above the viewport (y = 94 to 112) and the first TONE
    // row below it (y = 304 to 328): both are cut at the viewport's edges. Outside the viewport's
    // rows y = 110 to 319 (the hint line above, the footer below) the face is drawn exactly as at
    // the top of the table; inside it the rows have moved.
    f.wheel (518.0f / 56.0f);
    ASSERT_EQ (f.offset(), 16);
    const auto scrolled = snapshot();
    save ("settings-scrolled.png", scrolled);
    int changedOutside = 0, changedInside = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 900; ++x)
            if (top.getPixelAt (x, y) != scrolled.getPixelAt (x, y))
                ++(y >= 110 && y < 320 ? changedInside : changedOutside);
    EXPECT_EQ (changedOutside, 0);
    EXPECT_GT (changedInside, 0);
}
