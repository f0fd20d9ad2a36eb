/*
 * Undoes temporary spell changes when their time is up. An effect is created on the heap, start
 * hands it to its target and schedules it, and callback detaches it, reverses the change and
 * deletes it. addToSpellStat is the shared way to alter a statistic of a hero or a monster, and
 * callback uses it with the opposite amount.
 */
#include "server/world/MagicSpellEffect.h"

#include <cstdint>

#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Hero.h"
#include "server/world/IntClamp.h"
#include "server/world/Monster.h"

namespace {

// The sum is saturated: 2147483647 plus 5 stays 2147483647 instead of wrapping to a negative
// value.
int added(int value, int delta) {
    return clampInt64(int64_t{value} + delta);
}

}  // namespace

bool addToSpellStat(Entity* entity, int m, int delta) {
    if (!entity) return false;
    if (Hero* hero = entity->asHero()) {
        HeroValues& b = hero->bonus();
        int* field = nullptr;
        switch (m) {
            case 0:
                field = &b.body;
                break;
            case 1:
                field = &b.strength;
                break;
            case 2:
                field = &b.dexterity;
                break;
            case 3:
                field = &b.accuracy;
                break;
            case 4:
                field = &b.defense;
                break;
            case 5:
                field = &b.concentration;
                break;
            case 6:
                field = &b.willPower;
                break;
            case 7:
                field = &b.mana;
                break;
            default:
                return false;
        }
        *field = added(*field, delta);
        return true;
    }
    // An entity that is neither hero nor monster has no statistics to change, and index 7 falls to
    // the default below because it exists for heroes only.
    Monster* monster = entity->asMonster();
    if (!monster) return false;
    switch (m) {
        case 0:
            monster->setMaxBodyPointsMod(added(monster->getMaxBodyPointsMod(), delta));
            return true;
        case 1:
            monster->setStrengthMod(added(monster->getStrengthMod(), delta));
            return true;
        case 2:
            monster->setDexterityMod(added(monster->getDexterityMod(), delta));
            return true;
        case 3:
            monster->setAccuracyMod(added(monster->getAccuracyMod(), delta));
            return true;
        case 4:
            monster->setDefenseMod(added(monster->getDefenseMod(), delta));
            return true;
        case 5:
            monster->setConcentrationMod(added(monster->getConcentrationMod(), delta));
            return true;
        case 6:
            monster->setWillPowerMod(added(monster->getWillPowerMod(), delta));
            return true;
        default:
            return false;
    }
}

MagicSpellEffect::MagicSpellEffect(Entity* target, Kind kind, int spell, int statIndex, int amount)
    : target_(target),
      kind_(kind),
      spell_(spell),
      statIndex_(statIndex),
      amount_(amount),
      targetId_(target ? target->getSpriteId() : 0),
      heroTarget_(target && target->asHero() ? 1 : 0) {}

// Must be called on an object made with new. Without a target the effect deletes itself at once,
// so the caller must not touch it after this call.
void MagicSpellEffect::start(int seconds) {
    if (!target_) {
        delete this;
        return;
    }
    target_->addSpellEffect(this);
    QEL_Time when;
    when.setSeconds(seconds);
    request_.schedule(when, this, target_->nextEffectValue());
}

void MagicSpellEffect::callback(int code) {
    (void)code;
    Entity* target = target_;
    // The target owns the effect, so it has to let go before the delete at the end; otherwise it
    // would keep a pointer to freed memory.
    target->releaseSpellEffect(this);
    Hero* hero = target->asHero();
    if (kind_ == TRANSFORMATION_END) {
        if (hero) {
            // The figure is restored before the message is built, because the message reads the
            // new graphic back from the hero.
            hero->setGraphic(hero->getSavedFigure());
            if (ServedClient* client = hero->getClient()) {
                MsgBuffer& b = *client->msgBuffer();
                b.putByte(MsgType::SPRITE_TRANSFORM_END);
                b.pushInt(targetId_);
                b.pushInt(hero->getGraphic());
                b.send();
            }
            hero->setTransformed(0);
            hero->stopAndClearPath();
            // No cast of the selected spell follows: it would strike the hero itself.
            hero->broadcastSpellEffect(hero, 1, spell_);
        }
    } else if (addToSpellStat(target, statIndex_, clampInt64(-int64_t{amount_})) && hero) {
        // addToSpellStat changed only the bonus field, so the derived values are worked out again
        // before they are sent. A stored amount of 15 was undone by adding -15, and one of -10 by
        // adding 10; a monster needs no such follow-up here.
        hero->recalcStats(0);
        hero->sendStats();
    }
    delete this;
}
