#pragma once

#include "DetailsPanel.h"
#include "Release.h"
#include "Service.h"
#include "Style.h"

#include <functional>
#include <memory>

namespace hxupdate
{
// The small badge that announces a newer release ("UPDATE 1.3.0"). It hides itself while there is
// nothing to offer; a click opens the details panel over the whole window. Creating a pill obtains
// the process-wide Service and lets it check whether a fetch is due.
class UpdatePill
    : public juce::Component
    , public juce::SettableTooltipClient
    , private Service::Listener
{
public:
    UpdatePill (const juce::String& product, const juce::String& currentVersion, const Style& style);
    ~UpdatePill() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // Asks the service again which release to offer and shows or hides the pill.
    void refresh();

    // Opens the details panel over the pill's parent, which the owner makes cover its window.
    void showDetails();

    // When set, a click hands the shown release to this instead of opening the details panel.
    std::function<void (const Release&)> onClick;

    // Called by refresh() when the pill has just appeared or disappeared (not when it keeps
    // showing another version), so the owner can lay it out again.
    std::function<void()> onVisibilityChange;

    const Style& getStyle() const noexcept { return style; }
    const Release& getRelease() const noexcept { return release; }

    // What the pill reads (label, a space, the version on one line), with "0.0.0" standing in for
    // the version while nothing is offered, so an owner can size the pill before it shows.
    juce::String getText() const;

    // The owner's width for the pill: its text measured at a height of 12.4, at least 76, plus 20,
    // and no more than maxWidth, so that an absurdly long version cannot push the pill over the
    // rest of the window (its text is then fitted into the pill).
    int getPreferredWidth() const;
    static constexpr int maxWidth = 200;

    // The open details panel, if any.
    DetailsPanel* getDetails() const noexcept { return details.get(); }

private:
    void updateInfoChanged() override;

    juce::String product;
    juce::String currentVersion;
    Style style;
    Release release;
    juce::SharedResourcePointer<Service> service;
    std::unique_ptr<DetailsPanel> details;
    int detailsSerial = 0;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdatePill)
};
} // namespace hxupdate
