/*
 * Exposes one fileset to the interface as read-only Qt properties. Apart from revisionId the
 * properties share one notify signal, so a single emission makes bindings read them all again. The
 * getters cache no derived value: they work from the stored model and the optional extras when
 * asked. New data enters through update, which replaces fields and then emits, while refresh only
 * emits, for state that changed outside this object.
 */
#pragma once
// One fileset as the catalogue entry, the details page and the action area draw it: the model's
// fields and everything those views decide from them (indicators, badges, texts in the portal's
// language). Reads the shared installation state at every read, so a redraw (refresh) shows
// the state of that moment. User-interface thread only.

#include "portal/src/models/FilesetDetailsModel.h"
#include "portal/src/models/FilesetModel.h"
#include "portal/src/utils/Translate.h"

#include <QObject>
#include <QString>

#include <optional>

// Can be built from a catalogue model or a details model; an extra that the given model lacks
// reads as an empty string.
class FilesetView : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 revisionId READ revisionId CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString type READ type NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString categoryName READ categoryName NOTIFY changed)
    Q_PROPERTY(QString iconData READ iconData NOTIFY changed)
    Q_PROPERTY(QString iconUrl READ iconUrl NOTIFY changed)
    Q_PROPERTY(QString publisher READ publisher NOTIFY changed)
    Q_PROPERTY(QString itunesStoreUrl READ itunesStoreUrl NOTIFY changed)
    Q_PROPERTY(bool isVpp READ isVpp NOTIFY changed)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY changed)
    Q_PROPERTY(QString rebootMode READ rebootMode NOTIFY changed)
    // Catalogue entry.
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY changed)
    Q_PROPERTY(QString rebootIcon READ rebootIcon NOTIFY changed)
    Q_PROPERTY(QString rebootText READ rebootText NOTIFY changed)
    Q_PROPERTY(bool showsUpdateIndicator READ showsUpdateIndicator NOTIFY changed)
    Q_PROPERTY(QString problemIcon READ problemIcon NOTIFY changed)
    Q_PROPERTY(bool problemIsDependency READ problemIsDependency NOTIFY changed)
    Q_PROPERTY(QString problemText READ problemText NOTIFY changed)
    Q_PROPERTY(bool hasDescription READ hasDescription NOTIFY changed)
    Q_PROPERTY(QString plainDescription READ plainDescription NOTIFY changed)
    // Details page.
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(QString size READ size NOTIFY changed)
    Q_PROPERTY(QString releaseDateText READ releaseDateText NOTIFY changed)
    Q_PROPERTY(bool showsReinstall READ showsReinstall NOTIFY changed)
    Q_PROPERTY(bool showsAppStore READ showsAppStore NOTIFY changed)
    Q_PROPERTY(QString statusBadge READ statusBadge NOTIFY changed)
    Q_PROPERTY(QString statusBadgeText READ statusBadgeText NOTIFY changed)
    Q_PROPERTY(bool statusViewShown READ statusViewShown NOTIFY changed)
    Q_PROPERTY(bool showsUpdateBadge READ showsUpdateBadge NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(bool descriptionLong READ descriptionLong NOTIFY changed)
    Q_PROPERTY(bool descriptionIsHtml READ descriptionIsHtml NOTIFY changed)
    Q_PROPERTY(QString fullDescription READ fullDescription NOTIFY changed)
    Q_PROPERTY(QString shortDescription READ shortDescription NOTIFY changed)

public:
    // translate is kept by reference, not copied, so it has to outlive the view. The same holds
    // for the details constructor.
    FilesetView(const FilesetModel& model, const Translate& translate, QObject* parent = nullptr);
    FilesetView(const FilesetDetailsModel& model, const Translate& translate, QObject* parent = nullptr);

    // The reference stays valid as long as the view, but update assigns over the object behind it;
    // copy the model if the old values are needed later.
    const FilesetModelBase& model() const { return m_model; }
    const Translate& translate() const { return m_translate; }

    // Its property is CONSTANT, so bindings are not told of a change. A model passed to update
    // must therefore carry the same revision id.
    qint64 revisionId() const { return m_model.filesetRevisionId; }
    QString title() const { return m_model.title; }
    QString type() const { return filesetTypeName(m_model.type); }
    // Goes through the model's status() and not a stored copy, so the name can differ between two
    // reads without an update in between.
    QString status() const { return filesetStatusName(m_model.status()); }
    // Filled only from a FilesetModel; a details model neither sets nor clears it.
    QString categoryName() const { return m_categoryName.value_or(QString()); }
    QString iconData() const;
    // Empty whenever embedded icon data is present, even if a source address exists too.
    QString iconUrl() const;
    QString publisher() const { return m_model.publisher.value_or(QString()); }
    QString itunesStoreUrl() const { return m_model.itunesStoreUrl.value_or(QString()); }
    bool isVpp() const { return m_model.isVpp; }
    bool updateAvailable() const { return m_model.updateAvailable; }
    QString rebootMode() const;

    // True for an update until its status is exactly installed; a pending or failed one stays
    // highlighted.
    bool highlighted() const;
    QString rebootIcon() const;
    QString rebootText() const;
    // Wider than highlighted: also true for a fileset of another type whose model reports an
    // available update.
    bool showsUpdateIndicator() const;
    QString problemIcon() const;
    bool problemIsDependency() const;
    QString problemText() const;
    // Tests the raw description, so one made of markup alone counts as present and
    // plainDescription does not fall back to its placeholder.
    bool hasDescription() const { return !m_model.description.isEmpty(); }
    QString plainDescription() const;

    // Version, size and release date come only from a FilesetDetailsModel. Updating with a
    // catalogue model leaves them as they were.
    QString version() const { return m_version.value_or(QString()); }
    QString size() const { return m_size.value_or(QString()); }
    QString releaseDateText() const;
    bool showsReinstall() const;
    // Needs both isVpp and a store address; a VPP fileset without an address offers neither this
    // nor a reinstall.
    bool showsAppStore() const;
    // Returns a key for the view, not a text to display: dependency, problem, installed or empty.
    // statusBadgeText gives the matching words.
    QString statusBadge() const;
    QString statusBadgeText() const;
    // Can be true while statusBadge is empty, namely for an update that is not installed and has
    // no problem.
    bool statusViewShown() const;
    bool showsUpdateBadge() const;
    QString description() const { return m_model.description; }
    bool descriptionLong() const;
    bool descriptionIsHtml() const;
    QString fullDescription() const;
    QString shortDescription() const;

    // The daemon's data or the installation state may have changed: views read again.
    Q_INVOKABLE void refresh() { Q_EMIT changed(); }
    // The catalogue's new model of the same fileset (a refresh): views read again.
    void update(const FilesetModel& model);
    // The details screen's refresh of the same fileset.
    void update(const FilesetDetailsModel& model);
    Q_INVOKABLE bool isOpenableLink(const QString& url) const;

Q_SIGNALS:
    // The notify signal of every property but revisionId. Emit it only once all fields are
    // consistent, since bindings may read immediately.
    void changed();

private:
    // The details page's notion of a problem: an install error, a timeout or a dependency problem.
    bool detailsProblem() const;

    // Holds the base part alone; fields that only the catalogue or details model has are copied to
    // the optionals below.
    FilesetModelBase m_model;
    const Translate& m_translate;
    std::optional<QString> m_categoryName;
    std::optional<QString> m_version;
    std::optional<QString> m_size;
    std::optional<QDateTime> m_releaseDate;
};
