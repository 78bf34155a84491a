/*
 * Turns the argument list into work and runs it. runCommandLine parses the options and answers
 * --help or --list-parameters at once. Otherwise it builds the render settings and the job list,
 * and may save a state file, all before any audio is rendered; a mistake found in that phase ends
 * the run with the usage or failed status. The jobs then render one after another: a failing file
 * is reported and the rest still run, while an interrupt stops the loop at once. The progress bar
 * and the interrupt flag both come in through Console.
 */
#include "CommandLine.h"
#include "FileIO.h"
#include "RenderError.h"
#include "Renderer.h"
#include "Report.h"

#include <vector>

namespace
{
std::string quoted (const juce::File& file) { return "'" + file.getFullPathName().toStdString() + "'"; }

// With --out-dir an output keeps its input's name; inputs in a format the renderer does not
// write (Ogg Vorbis, say) become WAV files.
juce::String outputNameFor (const juce::File& input)
{
    const auto extension = input.getFileExtension().toLowerCase();
    for (auto writable : { ".wav", ".aif", ".aiff", ".flac" })
        if (extension == writable)
            return input.getFileName();
    return input.getFileNameWithoutExtension() + ".wav";
}

// With an output file set, one job is made from the first input alone; otherwise each input gets a
// same-named file in the output folder.
std::vector<RenderJob> planJobs (const RenderOptions& options)
{
    std::vector<RenderJob> jobs;
    const auto folder = resolvePath (options.outputFolder);
    if (options.outputFile.isNotEmpty())
        jobs.push_back ({ resolvePath (options.inputs[0]), resolvePath (options.outputFile) });
    else
        for (const auto& input : options.inputs)
        {
            const auto inputFile = resolvePath (input);
            jobs.push_back ({ inputFile, folder.getChildFile (outputNameFor (inputFile)) });
        }

    // Each job's extension and sample format are checked first, then its output against every
    // job's input (not only its own), then against the outputs before it, so each pair is compared
    // once.
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        outputFormatFor (jobs[i].output, options.sampleFormat);
        for (const auto& job : jobs)
            if (isSameFile (jobs[i].output, job.input))
                throw UsageError ("the output " + quoted (jobs[i].output) + " would overwrite its input " +
                                  quoted (job.input));
        for (size_t j = 0; j < i; ++j)
            if (jobs[j].output == jobs[i].output || isSameFile (jobs[j].output, jobs[i].output))
                throw UsageError ("two inputs would both be written to " + quoted (jobs[i].output));
    }

    // The folder is made only after every job has passed, so a rejected command line creates no
    // folder.
    if (options.outputFolder.isNotEmpty())
    {
        if (folder.existsAsFile())
            throw UsageError ("--out-dir " + quoted (folder) + " is a file, not a folder");
        if (const auto result = folder.createDirectory(); result.failed())
            throw RenderError ("cannot make the folder " + quoted (folder) + ": " +
                               result.getErrorMessage().toStdString());
    }
    return jobs;
}

// The state and MIDI files are read here, so a missing or damaged one stops the run before any job
// is planned.
RenderSettings settingsFrom (const RenderOptions& options)
{
    RenderSettings settings;
    if (options.stateFile.isNotEmpty())
        settings.processor.state = readStateFile (resolvePath (options.stateFile));
    for (const auto& assignment : options.assignments)
        settings.processor.assignments.push_back (parseAssignment (assignment));
    settings.sampleFormat = options.sampleFormat;
    settings.blockSize = options.blockSize;
    settings.bpm = options.bpm;
    settings.force = options.force;
    if (options.midiFile.isNotEmpty())
        settings.midi = readMidiFile (resolvePath (options.midiFile));
    return settings;
}

// A fresh processor takes the state and the --set values, and its own getStateInformation output
// is saved, so the assignments end up inside the saved state.
void saveState (const ProcessorSettings& settings, const juce::File& target, bool force)
{
    const auto processor = std::make_unique<OrvellaAudioProcessor>();
    applySettings (*processor, settings);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    writeFileAtomically (target, state, force);
}

void printError (Console& console, const std::exception& error)
{
    console.err << "orvella-render: " << error.what() << std::endl;
}
} // namespace

int runCommandLine (const juce::StringArray& arguments, Console& console)
{
    RenderOptions options;
    RenderSettings settings;
    std::vector<RenderJob> jobs;
    // Everything up to the first render is in one block: any error here means nothing has been
    // rendered yet.
    try
    {
        options = parseArguments (arguments);
        if (options.showHelp)
        {
            console.out << helpText();
            return ExitStatus::done;
        }
        if (options.listParameters)
        {
            console.out << parameterListText();
            return ExitStatus::done;
        }

        settings = settingsFrom (options);
        jobs = planJobs (options);
        if (options.saveStateFile.isNotEmpty())
            saveState (settings.processor, resolvePath (options.saveStateFile), options.force);
    }
    catch (const UsageError& error)
    {
        printError (console, error);
        return ExitStatus::usage;
    }
    catch (const std::exception& error)
    {
        printError (console, error);
        return ExitStatus::failed;
    }

    // Stays done unless some job fails; later jobs still run, so a failed status means at least
    // one file failed, not which.
    int status = ExitStatus::done;
    for (const auto& job : jobs)
    {
        try
        {
            std::unique_ptr<ProgressBar> bar;
            if (console.showProgress)
                bar = std::make_unique<ProgressBar> (console.err, job.input.getFileName());

            // Called after each block; returning false once Ctrl-C has set the flag is how the
            // interrupt reaches the render.
            const auto onBlock = [&] (const RenderSummary& progress)
            {
                if (console.interrupted != nullptr && console.interrupted->load())
                    return false;
                if (bar != nullptr)
                    bar->update (progress.renderedSamples, progress.inputSamples, progress.sampleRate);
                return true;
            };
            const auto summary = renderFile (job, settings, onBlock);
            // The bar is destroyed before the summary line is printed, so none of it is drawn
            // after that line.
            bar.reset();
            console.out << summaryLine (job, summary, settings.sampleFormat) << std::endl;
        }
        catch (const InterruptedError& error)
        {
            printError (console, error);
            return ExitStatus::interrupted;
        }
        catch (const std::exception& error)
        {
            printError (console, error);
            status = ExitStatus::failed;
        }
    }
    return status;
}
