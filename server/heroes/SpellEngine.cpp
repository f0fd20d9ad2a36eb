// The frame of a cast (table values, range, skill bonuses, gates, the freeze), the family table,
// and the outcome handlers that act on the target alone or on the area around it.
#include "server/heroes/SpellEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Random.h"
#include "server/ai/AI_Group.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/CombatBonus.h"
#include "server/heroes/Hero.h"
#include "server/net/ServedClient.h"
#include "server/net/TravelHandlers.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "server/world/IntClamp.h"
#include "server/world/MagicSpellEffect.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"

namespace {

constexpr int LAST_FAMILY_SPELL = 323;
constexpr int BLINDNESS_ACCURACY = 20;
constexpr int RESIST_SOUND = 137;
// Added to the spell number to get the effect number of the block and transfer spells: spell 241
// shows effect 449.
constexpr int EFFECT_OFFSET = 208;
// Percent: draws 1 to 25 of 1..100 kill, and the other 75 lead to the damage outcome.
constexpr int KILL_CHANCE = 25;
constexpr int DIVIDED_SHARE_LIMIT = 75;
constexpr int SCATTER_DISTANCE = 10;
// Equipment loss draws slots until one holds an item or every slot was drawn; the bound keeps a
// run of unlucky draws finite.
constexpr int EQUIPMENT_LOSS_DRAWS = 200;

// One run of spell numbers, both ends included, with the family that handles it and the GATE_ bits
// that run() tests before the family's work.
struct FamilyRange {
    int first, last;
    SpellFamily family;
    int gates;
};

constexpr int PK = GATE_PLAYER_KILLING;
constexpr int RES = GATE_RESISTANCE;
constexpr int CHANCE = GATE_CHANCE;
constexpr int PEACE = GATE_PEACEFUL;
constexpr int HERO = GATE_HERO_ONLY;
constexpr int MONSTER = GATE_MONSTER_ONLY;

using F = SpellFamily;
// The ranges follow each other from 0 to 323 without gap or overlap. Some handlers rely on the
// gates given here: hold, ignoreCaster, flee, transformMonster and the two spell blocks use
// monsterTarget_ without a test, and equipmentLoss and the releases do so with heroTarget_. Taking
// the MONSTER or HERO bit from such a row would let a null pointer through.
constexpr FamilyRange FAMILIES[] = {
    {0, 15, F::ATTACK, PK | RES | PEACE},
    {16, 16, F::AREA_BODY, 0},
    {17, 26, F::ATTACK, PK | RES | PEACE},
    {27, 37, F::BODY_NOW, 0},
    {38, 42, F::ATTACK, PK | RES | PEACE},
    {43, 44, F::BODY_NOW, 0},
    {45, 45, F::ATTACK, PK | RES | PEACE},
    {46, 49, F::BODY_NOW, 0},
    {50, 51, F::ATTACK, PK | RES | PEACE},
    {52, 53, F::BODY_NOW, 0},
    {54, 55, F::ATTACK, PK | RES | PEACE},
    {56, 111, F::STAT_LOSS, 0},
    {112, 114, F::STAT_LOSS, HERO},
    {115, 115, F::STAT_LOSS, RES | PEACE | MONSTER},
    {116, 116, F::AREA_CURSE, RES | PEACE | MONSTER},
    {117, 117, F::STAT_LOSS, RES | PEACE | MONSTER},
    {118, 118, F::STRENGTH_DRAIN, RES | PEACE},
    {119, 119, F::AREA_BODY, 0},
    {120, 120, F::ATTACK, PK | RES | PEACE},
    {121, 123, F::BLINDNESS, 0},
    {124, 126, F::EQUIPMENT_LOSS, RES | PEACE | HERO},
    {127, 128, F::NOTHING, 0},
    {129, 129, F::ATTACK, MONSTER},
    {130, 130, F::ATTACK, RES | PEACE | MONSTER},
    {131, 132, F::AREA_DAMAGE_SPARING, 0},
    {133, 138, F::HOLD, RES | MONSTER},
    {139, 143, F::IGNORE_CASTER, RES | PEACE | MONSTER},
    {144, 150, F::FLEE, RES | PEACE | MONSTER},
    {151, 163, F::TRANSFORM_MONSTER, MONSTER},
    {164, 166, F::KILL_OR_ATTACK, PK | RES | PEACE},
    {167, 167, F::AREA_KILL_OR_DAMAGE, PK | RES | PEACE},
    {168, 171, F::KILL_OR_ATTACK, PK | RES | PEACE},
    {172, 174, F::AREA_KILL_OR_DAMAGE, PK | RES | PEACE},
    {175, 180, F::SCATTER, 0},
    {181, 181, F::AREA_BODY, 0},
    {182, 193, F::AREA_DAMAGE, PK | RES | PEACE},
    {194, 196, F::AREA_BODY, 0},
    {197, 197, F::AREA_DAMAGE, PK | RES | PEACE},
    {198, 199, F::AREA_STAT_GAIN, HERO},
    {200, 200, F::AREA_DAMAGE, PK | RES | PEACE},
    {201, 203, F::AREA_STAT_GAIN, HERO},
    {204, 204, F::AREA_DAMAGE, PK | RES | PEACE},
    {205, 206, F::AREA_STAT_GAIN, HERO},
    {207, 207, F::AREA_DAMAGE, PK | RES | PEACE},
    {208, 208, F::AREA_STAT_GAIN, HERO},
    {209, 218, F::AREA_DAMAGE, PK | RES | PEACE},
    {219, 229, F::AREA_STAT_GAIN, HERO},
    {230, 230, F::AREA_DAMAGE, PK | RES | PEACE},
    {231, 231, F::AREA_BODY, 0},
    {232, 233, F::AREA_STAT_GAIN, HERO},
    {234, 234, F::AREA_DAMAGE, PK | RES | PEACE},
    {235, 240, F::DIVIDED_DAMAGE, PK},
    {241, 242, F::SPELL_BLOCK, MONSTER},
    {243, 243, F::AREA_SPELL_BLOCK, MONSTER},
    {244, 247, F::BODY_TRANSFER, PK | RES | PEACE},
    {248, 248, F::RELEASE_ARMOUR, HERO},
    {249, 249, F::RELEASE_WEAPON, HERO},
    {250, 251, F::RELEASE_EQUIPPED, HERO},
    {252, 252, F::STAT_LOSS, 0},
    {253, 254, F::AREA_STAT_GAIN, HERO},
    {255, 255, F::STAT_LOSS, 0},
    {256, 262, F::SELF_TRANSFORM, 0},
    {263, 268, F::NOTHING, 0},
    {269, 287, F::ATTACK, PK | RES | CHANCE | PEACE},
    {288, 316, F::STAT_LOSS, 0},
    {317, 317, F::CREATE_ITEM_PROMPT, 0},
    {318, 318, F::SET_MARK, 0},
    {319, 319, F::RECALL, 0},
    {320, 320, F::SET_MARK, 0},
    {321, 321, F::RECALL, 0},
    {322, 322, F::SET_MARK, 0},
    {323, 323, F::RECALL, 0},
};

// Monster transformations: the spells, the target graphics they take and what they make.
struct Transformation {
    int first, last;
    // Unused places hold -1, which the search passes over.
    int graphics[6];
    int newType, newGraphic;
};
// Spell 155 cast on a monster with graphic 145, for example, makes it type 28 with graphic 130. A
// monster whose graphic is not in the spell's row is not transformed.
constexpr Transformation TRANSFORMATIONS[] = {
    {151, 154, {127, 128, 129, 130, 135, 147}, 0, 134}, {155, 155, {145, -1, -1, -1, -1, -1}, 28, 130},
    {156, 159, {133, 136, 138, -1, -1, -1}, 4, 131},    {160, 160, {146, -1, -1, -1, -1, -1}, 44, 133},
    {161, 163, {125, 149, 144, -1, -1, -1}, 8, 141},
};

// Self-transformation figures of spells 256..262.
constexpr int SELF_FIGURES[] = {5, 4, 0, 8, 9, 1, 6};

// Equipment loss: the slots of draws 0..10.
constexpr int LOSS_SLOTS[] = {EQUIP_RING,    EQUIP_RING2, EQUIP_HELM,   EQUIP_WEAPON,
                              EQUIP_MISSILE, EQUIP_ARMOR, EQUIP_SHIELD, EQUIP_NECKLACE,
                              EQUIP_BOOTS,   EQUIP_BELT,  EQUIP_CLOAK};
// The releases of spells 250 and 251 list the held items in this order.
constexpr int RELEASE_LIST_SLOTS[] = {EQUIP_RING,  EQUIP_RING2, EQUIP_HELM,   EQUIP_NECKLACE,
                                      EQUIP_CLOAK, EQUIP_ARMOR, EQUIP_WEAPON, EQUIP_MISSILE,
                                      EQUIP_BELT,  EQUIP_BOOTS, EQUIP_SHIELD};

// The graphics that spells 131 and 132 spare.
bool sparedGraphic(int graphic) {
    return graphic == 121 || graphic == 124 || graphic == 140;
}

int spellValue(int spell, int column) {
    return DataTableVal(SPELL_TABLE, spell, column);
}

GameServer* server() {
    return GameServer::instance();
}

// The sum is made in 64 bits and then brought back into the int range, so large table values and
// bonuses cannot overflow.
int addClamped(int a, int b) {
    return clampInt64(int64_t{a} + b);
}

// The working values and steps of one cast.
class SpellCast {
public:
    SpellCast(int spell, Hero* caster, Entity* target)
        : n_(spell),
          caster_(caster),
          target_(target),
          heroTarget_(target ? target->asHero() : nullptr),
          monsterTarget_(target ? target->asMonster() : nullptr) {}

    int run();

private:
    // ---- The frame.
    void addBonuses(Hero* hero);
    bool playerKillingRefuses() const;
    bool peacefulRefuses() const;
    void freeze();
    int firstPhase(const SpellFamilyRow& row);
    int secondPhase();

    // ---- Common steps.
    Entity* voice() const { return caster_ ? static_cast<Entity*>(caster_) : target_; }
    void followUp();
    // Outcomes 1..3 without a caster: the hero target's own short follow-up.
    void followUpOrSelfCast();
    void stopCaster() {
        if (caster_) caster_->stopAndClearPath();
    }
    // Column 2 is the cost. It is negated in 64 bits because the lowest int has no positive
    // counterpart.
    void payMana() {
        if (caster_) caster_->addManaPoints(clampInt64(-int64_t{spellValue(n_, 2)}));
    }
    void show(int effect) { voice()->broadcastSpellEffect(target_, 1, effect); }
    void tellCastAt(Monster* monster);
    void tellMagicDamage(Monster* monster, Entity* attacker, int amount);
    // Does nothing for a cast without a caster, so the handlers need not test for one.
    void sendSpellAttackTo(Entity* entity) {
        if (caster_) caster_->sendSpellAttack(caster_, entity, 1, n_);
    }
    void broadcastBody(Entity* entity) {
        voice()->broadcastBodyPoints(entity->getSpriteId(), entity->getBodyPoints());
    }
    // Sets the body points of a living entity to value (above 0).
    static void setLivingBody(Entity* entity, int value);
    void killMonster(Monster* monster);
    void killHero(Hero* hero);
    void kill(Entity* entity) {
        if (Monster* m = entity->asMonster()) killMonster(m);
        if (Hero* h = entity->asHero()) killHero(h);
    }
    // The entity loses amount: killed at 0 or less, else the new body points, the monster's
    // notice (from attacker) and SPRITE_HIT_POINTS.
    void hurt(Entity* entity, int amount, Entity* attacker);
    // The area is centred on the target, not on the caster.
    bool inArea(const Entity* entity, int radius) const;
    // A hero caster may not touch heroes while player killing is off.
    bool sparesHeroes() const {
        GameServer* gs = server();
        return caster_ && gs && gs->playerKilling == 0;
    }

    // ---- First-phase work.
    int bodyNow();
    void blindness();
    void areaBody();
    int areaCurse();
    void bodyTransfer();
    int releaseOneOf(int slotA, int slotB, int drawnA);
    int releaseEquipped();
    void setMark(int index);
    void recall(int index);

    // ---- Outcome handlers.
    int attack();
    void statLoss();
    void statGainOnTarget();
    void hold();
    void ignoreCaster();
    void flee();
    void transformMonster();
    int instantKill();
    int areaKill();
    void scatter();
    int selfTransform();
    void areaStatGain();
    int areaDamage();
    void areaDamageSparing();
    int dividedDamage();
    void spellBlock();
    void areaSpellBlock();
    void equipmentLoss();

    int n_;
    Hero* caster_;
    Entity* target_;
    Hero* heroTarget_;
    Monster* monsterTarget_;
    // The lower bound of the amount draw. Being above 0 also marks the spell as harmful for the
    // player killing gate.
    int col10_ = 0;
    // What body points lose: positive hurts, negative heals.
    int amount_ = 0;
    // Column 5 with the duration bonuses; statLoss uses it for its timed effect.
    int durationA_ = 0;
    // Column 7 without bonuses; used by blindness, the stat changes of the area spells and the
    // self-transformation.
    int durationB_ = 0;
    int statIndex_ = 0;
    // Starts as the reach of the cast from column 3; once the bonuses are in, areaCurse uses it as
    // its radius.
    int range_ = 0;
    // Set in the first phase and read by secondPhase. Left at OUTCOME_NONE, the second phase does
    // nothing and the cast still returns 1.
    int outcome_ = OUTCOME_NONE;
    // The number of the stat to change; values outside 0..6 are ignored.
    int m_ = 0;
    // The sign depends on the outcome: statLoss subtracts this value, while areaStatGain adds it.
    // For the flee outcome it is the number of steps.
    int o_ = 0;
    int newType_ = 0;
    int newGraphic_ = 0;
    int figure_ = 0;
};

// Checks the cast, draws its values, passes the gates and then runs up to two phases. 0 is
// returned for a cast refused at the start, but some handlers return it later as well; 1 also
// covers a cast that was made and then resisted or missed its target kind.
int SpellCast::run() {
    if (!target_ || target_->isDead()) return 0;
    GameServer* gs = server();
    if (!gs || n_ < 0 || n_ >= gs->dataTables.rowCount(SPELL_TABLE)) return 0;
    if (caster_ && (caster_->isDead() || caster_->getRegion() != target_->getRegion())) return 0;
    col10_ = spellValue(n_, 10);
    const int col11 = spellValue(n_, 11);
    durationB_ = spellValue(n_, 7);
    durationA_ = spellValue(n_, 5);
    statIndex_ = spellValue(n_, 9);
    range_ = spellValue(n_, 3);
    amount_ = QEL_Random::range(col10_, col11);
    // The distance is held against the plain table range; the bonuses change range_ only after
    // this.
    if (caster_ && caster_->distanceTo(target_) > range_) return 0;
    if (caster_) addBonuses(caster_);
    if (heroTarget_) addBonuses(heroTarget_);

    const SpellFamilyRow row = spellFamilyOf(n_);
    // A refusal by player killing or the peaceful map leaves no trace, not even the freeze.
    if ((row.gates & GATE_PLAYER_KILLING) && playerKillingRefuses()) return 0;
    if ((row.gates & GATE_PEACEFUL) && peacefulRefuses()) return 0;
    freeze();
    // AREA_CURSE makes its own tests because its effect on the surrounding monsters comes before
    // the resistance roll. For the other families a failed gate ends the cast here with 1, after
    // the target has been frozen.
    if (row.family != SpellFamily::AREA_CURSE) {
        if ((row.gates & GATE_RESISTANCE) && caster_ && !checkSpellResist(caster_, target_)) return 1;
        // With 30 in column 6, draws 1 to 30 go on and 31 to 100 end the cast.
        if ((row.gates & GATE_CHANCE) && QEL_Random::range(1, 100) > spellValue(n_, 6)) return 1;
        if ((row.gates & GATE_HERO_ONLY) && !heroTarget_) return 1;
        if ((row.gates & GATE_MONSTER_ONLY) && !monsterTarget_) return 1;
    }
    // A result of 0 or more is final; a negative one asks for the second phase.
    const int first = firstPhase(row);
    if (first >= 0) return first;
    return secondPhase();
}

// The strength bonus is worked out from the lower bound of the draw, not from the amount drawn.
// Duration and range bonuses start from the running values, so when run() calls this for the
// target after the caster, the second call builds on the first.
void SpellCast::addBonuses(Hero* hero) {
    amount_ = addClamped(amount_, SpellBonus(hero, col10_, n_).strengthBonus());
    durationA_ = addClamped(durationA_, SpellBonus(hero, durationA_, n_).durationBonus());
    range_ = addClamped(range_, SpellBonus(hero, range_, n_).capacityBonus());
}

// Only a hero target is protected, and only from a spell whose lower bound is above 0, so healing
// still works while player killing is off.
bool SpellCast::playerKillingRefuses() const {
    GameServer* gs = server();
    return heroTarget_ && gs && gs->playerKilling == 0 && col10_ > 0;
}

// The flag comes from the caster's client; a cast without a caster, or by a hero without a client,
// is not held back here.
bool SpellCast::peacefulRefuses() const {
    ServedClient* client = caster_ ? caster_->getClient() : nullptr;
    return client && heroTarget_ && client->peacefulMap != 0;
}

// A setting of 0 or less turns the freeze off. The flag is set for heroes and monsters alike, the
// message goes only to a hero with a client, and the target's own freeze request carries the
// timer.
void SpellCast::freeze() {
    GameServer* gs = server();
    const int millis = gs ? gs->spellFreezeMillis : 0;
    if (millis <= 0) return;
    target_->setFrozen(1);
    if (ServedClient* client = heroTarget_ ? heroTarget_->getClient() : nullptr) {
        MsgBuffer& b = *client->msgBuffer();
        b.putByte(MsgType::FREEZE_START);
        b.send();
    }
    target_->getFreezeRequest().schedule(QEL_Time::delay(millis), target_->getFreezeCallback(), 0);
}

// -1: the second phase follows with outcome_; else the cast's result.
int SpellCast::firstPhase(const SpellFamilyRow& row) {
    switch (row.family) {
        case F::NOTHING:
            return 1;
        case F::ATTACK:
            outcome_ = OUTCOME_ATTACK;
            return -1;
        case F::BODY_NOW:
            return bodyNow();
        case F::STAT_LOSS:
            outcome_ = OUTCOME_STAT_LOSS;
            m_ = statIndex_;
            o_ = amount_;
            return -1;
        case F::AREA_CURSE:
            return areaCurse();
        case F::STRENGTH_DRAIN:
            // statLoss subtracts o_, so everything above 1 is taken: a strength of 40 gives o_ =
            // 39 and a change of -39.
            outcome_ = OUTCOME_STAT_LOSS;
            m_ = 1;
            o_ = clampInt64(int64_t{target_->getStrength()} - 1);
            return -1;
        case F::AREA_BODY:
            areaBody();
            return 1;
        case F::BLINDNESS:
            // The accuracy loss is applied here, and the attack outcome then supplies the
            // follow-up cast.
            blindness();
            outcome_ = OUTCOME_ATTACK;
            return -1;
        case F::EQUIPMENT_LOSS:
            outcome_ = OUTCOME_EQUIPMENT_LOSS;
            return -1;
        case F::AREA_DAMAGE_SPARING:
            outcome_ = OUTCOME_AREA_DAMAGE_SPARING;
            return -1;
        case F::HOLD:
            outcome_ = OUTCOME_HOLD;
            return -1;
        case F::IGNORE_CASTER:
            outcome_ = OUTCOME_IGNORE_CASTER;
            return -1;
        case F::FLEE:
            outcome_ = OUTCOME_FLEE;
            // The brain flees that many cells.
            o_ = amount_;
            return -1;
        case F::TRANSFORM_MONSTER:
            // Without a matching graphic outcome_ stays OUTCOME_NONE, and the cast ends without
            // effect. The monster gate of this family makes monsterTarget_ valid.
            for (const Transformation& t : TRANSFORMATIONS) {
                if (n_ < t.first || n_ > t.last) continue;
                for (int g : t.graphics) {
                    if (g >= 0 && g == monsterTarget_->getGraphicId()) {
                        outcome_ = OUTCOME_TRANSFORM_MONSTER;
                        newType_ = t.newType;
                        newGraphic_ = t.newGraphic;
                    }
                }
            }
            return -1;
        case F::KILL_OR_ATTACK:
            outcome_ = QEL_Random::range(1, 100) <= KILL_CHANCE ? OUTCOME_INSTANT_KILL : OUTCOME_ATTACK;
            return -1;
        case F::AREA_KILL_OR_DAMAGE:
            outcome_ = QEL_Random::range(1, 100) <= KILL_CHANCE ? OUTCOME_AREA_KILL : OUTCOME_AREA_DAMAGE;
            return -1;
        case F::SCATTER:
            outcome_ = OUTCOME_SCATTER;
            return -1;
        case F::AREA_DAMAGE:
            outcome_ = OUTCOME_AREA_DAMAGE;
            return -1;
        case F::AREA_STAT_GAIN:
            outcome_ = OUTCOME_AREA_STAT_GAIN;
            m_ = statIndex_;
            // These spells are added to a stat rather than subtracted, so the sign turns here: an
            // amount of -5 becomes a change of +5.
            o_ = clampInt64(-int64_t{amount_});
            return -1;
        case F::DIVIDED_DAMAGE:
            outcome_ = OUTCOME_DIVIDED_DAMAGE;
            return -1;
        case F::SPELL_BLOCK:
            outcome_ = OUTCOME_SPELL_BLOCK;
            return -1;
        case F::AREA_SPELL_BLOCK:
            outcome_ = OUTCOME_AREA_SPELL_BLOCK;
            return -1;
        case F::BODY_TRANSFER:
            bodyTransfer();
            return 1;
        case F::RELEASE_ARMOUR:
            return releaseOneOf(EQUIP_ARMOR, EQUIP_SHIELD, 0);
        case F::RELEASE_WEAPON:
            return releaseOneOf(EQUIP_WEAPON, EQUIP_MISSILE, 1);
        case F::RELEASE_EQUIPPED:
            return releaseEquipped();
        case F::SELF_TRANSFORM:
            // The gender stays: only the figure changes.
            outcome_ = OUTCOME_SELF_TRANSFORM;
            // The family covers 256..262, which matches the seven figures; spell 258 takes index
            // 2, figure 0. Widening the family's range needs more figures.
            figure_ = SELF_FIGURES[n_ - 256];
            return -1;
        case F::CREATE_ITEM_PROMPT:
            if (ServedClient* client = heroTarget_ ? heroTarget_->getClient() : nullptr) {
                client->msgBuffer()->putByte(MsgType::CREATE_ITEM_PROMPT);
                client->msgBuffer()->send();
            }
            return 1;
        case F::SET_MARK:
            // Mark and recall spells alternate, so 318, 320 and 322 set marks 0, 1 and 2, and 319,
            // 321 and 323 recall the same three.
            setMark((n_ - 318) / 2);
            return 1;
        case F::RECALL:
            recall((n_ - 319) / 2);
            return 1;
    }
    return 1;
}

int SpellCast::secondPhase() {
    switch (outcome_) {
        case OUTCOME_ATTACK:
            return attack();
        case OUTCOME_STAT_LOSS:
            statLoss();
            return 1;
        case OUTCOME_STAT_GAIN:
            statGainOnTarget();
            return 1;
        case OUTCOME_HOLD:
            hold();
            return 1;
        case OUTCOME_IGNORE_CASTER:
            ignoreCaster();
            return 1;
        case OUTCOME_FLEE:
            flee();
            return 1;
        case OUTCOME_TRANSFORM_MONSTER:
            transformMonster();
            return 1;
        case OUTCOME_INSTANT_KILL:
            return instantKill();
        case OUTCOME_AREA_KILL:
            return areaKill();
        case OUTCOME_SCATTER:
            scatter();
            return 1;
        case OUTCOME_SELF_TRANSFORM:
            return selfTransform();
        case OUTCOME_AREA_STAT_GAIN:
            areaStatGain();
            return 1;
        case OUTCOME_AREA_DAMAGE:
            return areaDamage();
        case OUTCOME_AREA_DAMAGE_SPARING:
            areaDamageSparing();
            return 1;
        case OUTCOME_DIVIDED_DAMAGE:
            return dividedDamage();
        case OUTCOME_SPELL_BLOCK:
            spellBlock();
            return 1;
        case OUTCOME_AREA_SPELL_BLOCK:
            areaSpellBlock();
            return 1;
        case OUTCOME_EQUIPMENT_LOSS:
            equipmentLoss();
            return 1;
        default:
            return 1;
    }
}

// ---- Common steps.

void SpellCast::followUp() {
    // The outcome handlers can call this without asking whether there is a caster. The walk is
    // ended before the cast is scheduled.
    if (!caster_) return;
    caster_->stopAndClearPath();
    caster_->scheduleCast(target_, 1);
}

void SpellCast::followUpOrSelfCast() {
    if (caster_) {
        followUp();
    } else if (heroTarget_) {
        heroTarget_->scheduleCast(heroTarget_, -1);
    }
}

void SpellCast::tellCastAt(Monster* monster) {
    if (!caster_ || !monster || monster->isDead()) return;
    if (AI_Monster* brain = monster->getBrain()) brain->onSpellCastAt(caster_);
}

// A missing attacker, a missing monster or a dead one is passed over. Callers rely on that: hurt
// hands over the null that asMonster gives for a hero, and area loops call this for monsters they
// may just have killed.
void SpellCast::tellMagicDamage(Monster* monster, Entity* attacker, int amount) {
    if (!attacker || !monster || monster->isDead()) return;
    if (AI_Monster* brain = monster->getBrain()) brain->onMagicDamage(attacker, amount);
}

// With a modifier of 20, a value of 50 is stored as 30 and shows as 50 again. A value of 10 would
// be stored as -10 and is raised to 1, because a living monster may not be stored at 0 or less.
void SpellCast::setLivingBody(Entity* entity, int value) {
    if (Hero* hero = entity->asHero()) {
        hero->setBodyPoints(value);
        return;
    }
    // A monster shows its stored points plus its max-body-points modifier; the stored points
    // of a living monster stay above 0.
    if (Monster* monster = entity->asMonster())
        monster->setBodyPoints(std::max(1, clampInt64(int64_t{value} - monster->getMaxBodyPointsMod())));
}

// The group hears of the death while the monster still has its points, and without a caster the
// target is named as the killer. The monster is still used after die(), for the broadcast, so
// die() must not free it.
void SpellCast::killMonster(Monster* monster) {
    AI_Monster* brain = monster->getBrain();
    // The group hunts whoever cast the spell.
    if (AI_Group* group = brain ? brain->getGroup() : nullptr)
        group->memberKilled(caster_ ? static_cast<Entity*>(caster_) : target_, monster);
    monster->setBodyPoints(0);
    if (caster_) caster_->gainKillExperienceFrom(monster->getMonsterType(), monster);
    monster->die();
    // Every hero of the region sees it die, the caster among them.
    voice()->broadcastKilled(monster);
}

// Unlike killMonster this gives the caster no experience. Hero::die then handles the drops and
// schedules the respawn.
void SpellCast::killHero(Hero* hero) {
    hero->setBodyPoints(0);
    // The death tells every hero of the region, the caster among them.
    hero->die();
}

// With 30 points, an amount of 10 leaves 20, and 45 gives -15 and kills. A kill returns early, so
// no body points are broadcast for it; areaDamageSparing sends the 0 itself.
void SpellCast::hurt(Entity* entity, int amount, Entity* attacker) {
    const int64_t next = int64_t{entity->getBodyPoints()} - amount;
    if (next <= 0) {
        kill(entity);
        return;
    }
    setLivingBody(entity, clampInt64(next));
    tellMagicDamage(entity->asMonster(), attacker, amount);
    broadcastBody(entity);
}

bool SpellCast::inArea(const Entity* entity, int radius) const {
    int cx, cy, x, y;
    target_->getXY(cx, cy);
    entity->getXY(x, y);
    return Region::distance(cx, cy, x, y) <= radius;
}

// ---- First-phase work.

int SpellCast::bodyNow() {
    const int current = target_->getBodyPoints();
    const int max = target_->getMaxBodyPoints();
    int64_t next = int64_t{current} - amount_;
    // A target already above its maximum keeps its points, so a heal does not cut them down.
    // Otherwise the maximum is the cap: 40 of 50 points with an amount of -20 gives 60 and is set
    // to 50.
    if (current > max) {
        next = current;
    } else if (next > max) {
        next = max;
    }
    int result = 1;
    if (next <= 0) {
        kill(target_);
    } else if (heroTarget_) {
        heroTarget_->setBodyPoints(clampInt64(next));
        if (ServedClient* client = heroTarget_->getClient()) {
            MsgBuffer& b = *client->msgBuffer();
            b.putByte(MsgType::HIT_POINTS);
            b.pushInt(heroTarget_->getBodyPoints());
            b.send();
        } else {
            // The points of a hero without a client are set all the same; only the result of the
            // cast differs.
            result = 0;
        }
        heroTarget_->broadcastBodyPoints();
    } else {
        setLivingBody(target_, clampInt64(next));
        tellMagicDamage(monsterTarget_, caster_, amount_);
        broadcastBody(target_);
    }
    // A target that died gets no follow-up cast and no effect.
    if (target_->isDead()) return result;
    // Outcome 1.
    if (heroTarget_ && !caster_) {
        heroTarget_->stopAndClearPath();
        heroTarget_->scheduleCast(heroTarget_, -1);
    } else if (heroTarget_) {
        heroTarget_->stopAndClearPath();
        caster_->scheduleCast(target_, 1);
    } else if (caster_) {
        show(n_);
    }
    return result;
}

void SpellCast::blindness() {
    // The timed effect below is given the same stat number and the same change as this line, so
    // the two have to be altered together.
    addToSpellStat(target_, 3, -BLINDNESS_ACCURACY);
    (new MagicSpellEffect(target_, MagicSpellEffect::STAT_CHANGE, n_, 3, -BLINDNESS_ACCURACY))
        ->start(durationB_);
    if (heroTarget_) {
        heroTarget_->recalcStats(0);
        heroTarget_->sendStats();
    }
}

void SpellCast::areaBody() {
    stopCaster();
    payMana();
    const int radius = spellValue(n_, 4);
    // Heroes are spared only from a harmful amount; a heal reaches them even while player killing
    // is off.
    const bool spareHeroes = amount_ > 0 && sparesHeroes();
    // Here the maximum caps everyone, also a target that was above it: 60 of 50 points come down
    // to 50, where bodyNow would leave them.
    auto change = [&](Entity* e) {
        const int max = e->getMaxBodyPoints();
        int64_t next = int64_t{e->getBodyPoints()} - amount_;
        if (next > max) next = max;
        if (next <= 0) {
            kill(e);
            return;
        }
        setLivingBody(e, clampInt64(next));
        broadcastBody(e);
    };
    Region* region = target_->getRegion();
    // Other heroes in the area are touched only when the target is a hero. A spell aimed at a
    // monster reaches monsters alone.
    if (heroTarget_ && !spareHeroes) {
        change(heroTarget_);
        PtrListItem* c;
        for (Hero* h = region ? region->firstHero(c) : nullptr; h;) {
            Hero* hero = h;
            // The next hero is fetched before this one is changed, so that a death cannot upset
            // the walk through the list. The other loops that can kill do the same.
            h = region->nextHero(c);
            if (hero != heroTarget_ && hero != caster_ && !hero->isDead() && inArea(hero, radius))
                change(hero);
        }
    }
    if (monsterTarget_) change(monsterTarget_);
    PtrListItem* c;
    for (Monster* m = region ? region->firstMonster(c) : nullptr; m;) {
        Monster* monster = m;
        m = region->nextMonster(c);
        if (monster == monsterTarget_ || monster->isDead() || !inArea(monster, radius)) continue;
        change(monster);
        tellMagicDamage(monster, caster_, amount_);
    }
    show(n_);
}

int SpellCast::areaCurse() {
    stopCaster();
    // Paid before the target is looked at, so a cast on a hero costs mana and ends on the next
    // line.
    payMana();
    if (!monsterTarget_) return 1;
    if (caster_) {
        caster_->stopAndClearPath();
        caster_->scheduleCast(target_, 1);
    }
    const int m = statIndex_;
    // applySpellStatChange adds its value and statLoss subtracts o_. The amount is therefore
    // negated for the monsters around and passed on as it is for the target: an amount of 5 is a
    // change of -5 for both.
    const int o = clampInt64(-int64_t{amount_});
    Region* region = target_->getRegion();
    PtrListItem* c;
    for (Monster* monster = region ? region->firstMonster(c) : nullptr; monster;
         monster = region->nextMonster(c)) {
        if (monster == monsterTarget_ || !inArea(monster, range_)) continue;
        tellMagicDamage(monster, caster_, amount_);
        applySpellStatChange(monster, n_, m, o, durationB_);
    }
    show(n_);
    // The roll protects the target alone; the monsters around it have been changed by now.
    if (caster_ && !checkSpellResist(caster_, target_)) return 1;
    if (peacefulRefuses()) return 0;
    outcome_ = OUTCOME_STAT_LOSS;
    m_ = m;
    o_ = amount_;
    return -1;
}

void SpellCast::bodyTransfer() {
    if (!monsterTarget_) return;
    // The same amount moves from one side to the other: 15 raises the monster's maximum modifier
    // by 15 and lowers the caster's body bonus by 15. The caster's stats are then worked out again
    // and sent.
    monsterTarget_->setMaxBodyPointsMod(addClamped(monsterTarget_->getMaxBodyPointsMod(), amount_));
    if (caster_) {
        caster_->bonus().body = clampInt64(int64_t{caster_->bonus().body} - amount_);
        caster_->recalcStats(0);
        caster_->sendStats();
    }
    target_->broadcastSpellEffect(target_, 1, n_ + EFFECT_OFFSET);
}

// Spells 248 and 249: one of two slots; with both held, a draw of drawnA takes slotA.
int SpellCast::releaseOneOf(int slotA, int slotB, int drawnA) {
    const bool a = heroTarget_->getEquipment(slotA) != nullptr;
    const bool b = heroTarget_->getEquipment(slotB) != nullptr;
    if (!a && !b) return 0;
    int slot = a ? slotA : slotB;
    // With both slots filled the chances are even. Spell 248 passes 0, so a draw of 0 drops the
    // armour; spell 249 passes 1, so a draw of 1 drops the weapon.
    if (a && b) slot = QEL_Random::range(0, 1) == drawnA ? slotA : slotB;
    // The item goes onto the hero's drop cell with its tile message.
    heroTarget_->dropEquipmentAndRefresh(slot);
    return 1;
}

// Draws among the filled slots only, so a hero wearing any listed item loses one. Spell 250 takes
// a second item if one is left, and 251 takes just one. Nothing worn gives 0.
int SpellCast::releaseEquipped() {
    int held[std::size(RELEASE_LIST_SLOTS)];
    int count = 0;
    for (int slot : RELEASE_LIST_SLOTS)
        if (heroTarget_->getEquipment(slot)) held[count++] = slot;
    if (count == 0) return 0;
    int drawn = QEL_Random::range(0, count - 1);
    heroTarget_->dropEquipmentAndRefresh(held[drawn]);
    if (n_ == 250) {
        // The last entry fills the gap so that the second draw cannot name the emptied slot: ring,
        // helm, belt with place 0 drawn becomes belt, helm.
        held[drawn] = held[--count];
        if (count > 0) {
            drawn = QEL_Random::range(0, count - 1);
            heroTarget_->dropEquipmentAndRefresh(held[drawn]);
        }
    }
    return 1;
}

void SpellCast::setMark(int index) {
    if (!caster_) return;
    HeroMark& mark = caster_->mark(index);
    // The cell is the target's and the map name is the caster's; run() has made sure that both are
    // in the same region. An empty name, kept when there is no region, reads as an unset mark in
    // recall.
    target_->getXY(mark.x, mark.y);
    Region* region = caster_->getRegion();
    mark.map = region ? region->getName() : QEL_String();
    caster_->stopAndClearPath();
    caster_->scheduleCast(target_, 1);
}

void SpellCast::recall(int index) {
    if (!caster_) return;
    const HeroMark& mark = caster_->mark(index);
    // Nothing was marked there yet.
    if (mark.map.length() == 0) return;
    // The hero is not moved here; the marked cell and map go to its connection.
    sendReturnPosition(caster_->getClient(), mark.x, mark.y, mark.map.getText());
}

// ---- Single-target outcomes.

int SpellCast::attack() {
    // Asked again because this outcome is also reached from rows without the player killing gate,
    // such as the blindness spells.
    if (playerKillingRefuses()) return 0;
    if (caster_) {
        // No body points change here. The caster's scheduled cast carries the attack on, and the
        // monster's brain is told who cast at it.
        followUp();
        tellCastAt(monsterTarget_);
    } else if (heroTarget_) {
        heroTarget_->scheduleCast(heroTarget_, -1);
    }
    return 1;
}

void SpellCast::statLoss() {
    // A positive o_ lowers the stat and a negative one raises it: 7 is a change of -7, and -7 a
    // change of +7. When addToSpellStat reports 0 there is neither a timed effect nor a follow-up
    // cast.
    if (m_ < 0 || m_ > 6 || !addToSpellStat(target_, m_, clampInt64(-int64_t{o_}))) return;
    (new MagicSpellEffect(target_, MagicSpellEffect::STAT_CHANGE, n_, m_, clampInt64(-int64_t{o_})))
        ->start(durationA_);
    if (heroTarget_) {
        heroTarget_->recalcStats(0);
        heroTarget_->sendStats();
    }
    followUpOrSelfCast();
}

void SpellCast::statGainOnTarget() {
    applySpellStatChange(target_, n_, m_, o_, durationB_);
}

void SpellCast::hold() {
    if (monsterTarget_->getHoldFlag() == 0) monsterTarget_->setHoldFlag(1);
    followUp();
}

void SpellCast::ignoreCaster() {
    // 0 or less means that the monster ignores nobody yet. The first caster stays, and a later
    // cast does not replace it.
    if (caster_ && monsterTarget_->getIgnoredEntity() <= 0)
        monsterTarget_->setIgnoredEntity(caster_->getSpriteId());
    followUp();
}

void SpellCast::flee() {
    // A flight under way is not lengthened: with 3 steps left, a second cast of 8 changes nothing.
    if (monsterTarget_->getFleeSteps() <= 0) monsterTarget_->setFleeSteps(o_);
    followUp();
}

void SpellCast::transformMonster() {
    Monster* monster = monsterTarget_;
    followUp();
    show(n_);
    // Fetched before setBrain replaces it, so that the new brain can join the same group.
    AI_Monster* old = monster->getBrain();
    // The old brain goes with its replacement.
    monster->setBrain(createBrain(monster, newType_, old ? old->getGroup() : nullptr));
    monster->setGraphicId(newGraphic_);
    monster->setSprite(newGraphic_, monster->getSpriteVariant());
    const int body = DataTableVal(MONSTER_TABLE, newType_, 4);
    // A table value of 0 or less becomes 1, since setLivingBody is meant for values above 0.
    if (body > 0) {
        setLivingBody(monster, body);
    } else {
        setLivingBody(monster, 1);
    }
    broadcastBody(monster);
    monster->stopAndClearPath();
    // Sent after the new graphic and points are in place: clients drop the old figure and then get
    // the new one.
    monster->broadcastRemoval(0);
    monster->broadcastAppearance();
}

int SpellCast::instantKill() {
    if (playerKillingRefuses()) return 0;
    if (heroTarget_) {
        killHero(heroTarget_);
        return 1;
    }
    sendSpellAttackTo(target_);
    killMonster(monsterTarget_);
    return 1;
}

// Moves the target to a random free cell up to ten cells away along one of eight directions. A
// hero that casts it on itself gets the follow-up cast but stays where it is. If no try finds a
// cell, the target keeps its place, though its path has been cleared.
void SpellCast::scatter() {
    followUp();
    if (caster_ && static_cast<Entity*>(caster_) == target_) return;
    Region* region = target_->getRegion();
    if (!region) return;
    target_->stopAndClearPath();
    int tx, ty;
    target_->getXY(tx, ty);
    // Without a caster these stay at -1, which no cell inside the region matches.
    int casterX = -1, casterY = -1;
    if (caster_) caster_->getXY(casterX, casterY);
    const int w = region->getWidth(), h = region->getHeight();
    // An offset that would leave the grid on one side goes the other way.
    auto place = [](int at, int offset, int size) {
        // At 4 with an offset of -10 the sum is -6, so the result is 14. A sum of exactly 0 is
        // turned round too. The turned value can itself lie outside a small grid, which the
        // contains test in the loop catches.
        const int v = at + offset;
        if (v <= 0) return at - offset;
        if (v >= size) return at - offset;
        return v;
    };
    for (int tries = 0; tries < SCATTER_TRIES; tries++) {
        const int d = QEL_Random::range(0, SCATTER_DISTANCE);
        const int direction = QEL_Random::range(0, 7);
        // The step along each axis for a diagonal, about d divided by the root of 2: d = 10 gives
        // the root of 51, cut to 7. The added 1 makes a diagonal draw of d = 0 move one cell,
        // while a straight one stays put.
        const int k = static_cast<int>(std::sqrt(static_cast<double>(d * d / 2 + 1)));
        int dx = 0, dy = 0;
        switch (direction) {
            case 0:
                dx = -d;
                break;
            case 1:
                dx = -k;
                dy = -k;
                break;
            case 2:
                dy = -d;
                break;
            case 3:
                dx = k;
                dy = -k;
                break;
            case 4:
                dx = d;
                break;
            case 5:
                dx = k;
                dy = k;
                break;
            case 6:
                dy = d;
                break;
            default:
                dx = -k;
                dy = k;
                break;
        }
        const int x = dx == 0 ? tx : place(tx, dx, w);
        const int y = dy == 0 ? ty : place(ty, dy, h);
        if (!region->contains(x, y)) continue;
        const RegionCell& cell = region->cellAt(x, y);
        if (!cell.isWalkable() || (x == casterX && y == casterY)) continue;
        // An occupant of 0 is a free cell. The target's own cell counts as free as well, so a draw
        // of distance 0 can end on the spot.
        if (cell.getOccupant() != 0 && cell.getOccupant() != target_->getSpriteId()) continue;
        // The removal goes out from the old cell and the appearance from the new one, so the move
        // has to stand between them.
        target_->broadcastRemoval(0);
        target_->moveToCell(x, y);
        target_->broadcastAppearance();
        // The hero's own client learns where it stands now.
        if (heroTarget_) heroTarget_->sendLocation(0);
        return;
    }
}

int SpellCast::selfTransform() {
    Hero* hero = heroTarget_;
    // Works only for a reaver with a client that targets itself and is not transformed yet.
    // Refusing a second transformation also protects the saved figure from being overwritten by a
    // transformed one.
    if (!hero || hero != caster_ || hero->getCharacterClass() != CLASS_REAVER || hero->getTransformed() ||
        !hero->getClient())
        return 0;
    // Has to be read before the next line replaces the graphic.
    hero->setSavedFigure(hero->getGraphic());
    hero->setGraphic(figure_);
    MsgBuffer& b = *hero->getClient()->msgBuffer();
    b.putByte(MsgType::SPRITE_TRANSFORM);
    b.pushInt(hero->getSpriteId());
    b.pushInt(figure_);
    b.send();
    followUp();
    hero->broadcastSpellEffect(hero, 1, n_);
    hero->setTransformed(1);
    (new MagicSpellEffect(hero, MagicSpellEffect::TRANSFORMATION_END, n_, hero->getSpriteId(),
                          OUTCOME_SELF_TRANSFORM))
        ->start(durationB_);
    return 1;
}

void SpellCast::spellBlock() {
    if (monsterTarget_->getSpellBlock() == 0) monsterTarget_->setSpellBlock(1);
    // No cast is scheduled for the block spells, so the mana is taken here.
    payMana();
    target_->broadcastSpellEffect(target_, 1, n_ + EFFECT_OFFSET);
}

void SpellCast::areaSpellBlock() {
    if (monsterTarget_->getSpellBlock() == 0) monsterTarget_->setSpellBlock(1);
    // Paid once, however many monsters the area holds.
    payMana();
    target_->broadcastSpellEffect(target_, 1, n_ + EFFECT_OFFSET);
    const int radius = spellValue(n_, 4);
    Region* region = target_->getRegion();
    PtrListItem* c;
    for (Monster* m = region ? region->firstMonster(c) : nullptr; m; m = region->nextMonster(c)) {
        if (m == monsterTarget_ || !inArea(m, radius)) continue;
        if (m->getSpellBlock() == 0) m->setSpellBlock(1);
        m->broadcastSpellEffect(m, 1, n_ + EFFECT_OFFSET);
    }
}

void SpellCast::equipmentLoss() {
    followUp();
    // Spell 125 goes for the weapon alone and makes no draw.
    if (n_ == 125) {
        heroTarget_->dropEquipmentAndRefresh(EQUIP_WEAPON);
        return;
    }
    bool drawn[std::size(LOSS_SLOTS)] = {};
    // Counts different empty slots, not draws: an empty ring slot drawn twice counts once. At 11
    // no listed slot holds an item, and the search ends.
    size_t seen = 0;
    for (int draws = 0; draws < EQUIPMENT_LOSS_DRAWS && seen < std::size(LOSS_SLOTS); draws++) {
        const int c = QEL_Random::range(0, static_cast<int>(std::size(LOSS_SLOTS)) - 1);
        if (heroTarget_->getEquipment(LOSS_SLOTS[c])) {
            heroTarget_->dropEquipmentAndRefresh(LOSS_SLOTS[c]);
            break;
        }
        if (!drawn[c]) {
            drawn[c] = true;
            seen++;
        }
    }
    heroTarget_->recalcStats(0);
    heroTarget_->sendStats();
    heroTarget_->broadcastSpellEffect(heroTarget_, 1, n_);
}

// ---- Area outcomes.

void SpellCast::areaStatGain() {
    // The target is changed first and left out of the loop below. The caster is not left out
    // there, so it gains too when it stands in the area.
    applySpellStatChange(target_, n_, m_, o_, durationB_);
    const int radius = spellValue(n_, 4);
    Region* region = target_->getRegion();
    PtrListItem* c;
    for (Hero* h = region ? region->firstHero(c) : nullptr; h; h = region->nextHero(c))
        if (h != heroTarget_ && inArea(h, radius)) applySpellStatChange(h, n_, m_, o_, durationB_);
    followUp();
}

int SpellCast::areaKill() {
    if (playerKillingRefuses()) return 0;
    stopCaster();
    payMana();
    const int radius = spellValue(n_, 4);
    const bool spareHeroes = sparesHeroes();
    Region* region = target_->getRegion();
    // While player killing is off a hero's cast leaves heroes alone, but the monsters in the area
    // still die.
    if (!spareHeroes) {
        if (heroTarget_) killHero(heroTarget_);
        PtrListItem* c;
        for (Hero* h = region ? region->firstHero(c) : nullptr; h;) {
            Hero* hero = h;
            h = region->nextHero(c);
            if (hero != heroTarget_ && hero != caster_ && !hero->isDead() && inArea(hero, radius))
                killHero(hero);
        }
    }
    if (monsterTarget_) killMonster(monsterTarget_);
    PtrListItem* c;
    for (Monster* m = region ? region->firstMonster(c) : nullptr; m;) {
        Monster* monster = m;
        m = region->nextMonster(c);
        if (monster != monsterTarget_ && !monster->isDead() && inArea(monster, radius)) killMonster(monster);
    }
    show(n_);
    return 1;
}

int SpellCast::areaDamage() {
    if (playerKillingRefuses()) return 0;
    stopCaster();
    payMana();
    const int radius = spellValue(n_, 4);
    const bool spareHeroes = sparesHeroes();
    // Each victim takes the full amount, unlike in dividedDamage. A spared hero target stays
    // unhurt, yet the area around it is still worked through.
    if (!(spareHeroes && heroTarget_)) hurt(target_, amount_, caster_);
    Region* region = target_->getRegion();
    PtrListItem* c;
    for (Hero* h = (region && !spareHeroes) ? region->firstHero(c) : nullptr; h;) {
        Hero* hero = h;
        h = region->nextHero(c);
        if (hero != target_ && hero != caster_ && !hero->isDead() && inArea(hero, radius))
            hurt(hero, amount_, caster_);
    }
    for (Monster* m = region ? region->firstMonster(c) : nullptr; m;) {
        Monster* monster = m;
        m = region->nextMonster(c);
        if (monster != target_ && !monster->isDead() && inArea(monster, radius))
            hurt(monster, amount_, caster_);
    }
    show(n_);
    return 1;
}

void SpellCast::areaDamageSparing() {
    if (!monsterTarget_ || sparedGraphic(monsterTarget_->getGraphicId())) return;
    followUp();
    tellCastAt(monsterTarget_);
    sendSpellAttackTo(target_);
    // A blow that would leave 0 or less kills at once: 30 points against 40. Against 10 the
    // target's points stay at 30 here, and only the notice and the present points go out.
    if (int64_t{target_->getBodyPoints()} - amount_ <= 0) {
        killMonster(monsterTarget_);
    } else {
        // The caster's scheduled cast deals the target's damage.
        tellMagicDamage(monsterTarget_, target_, amount_);
        broadcastBody(target_);
    }
    const int radius = spellValue(n_, 4);
    Region* region = target_->getRegion();
    PtrListItem* c;
    for (Monster* m = region ? region->firstMonster(c) : nullptr; m;) {
        Monster* monster = m;
        m = region->nextMonster(c);
        if (monster == monsterTarget_ || monster->isDead() || sparedGraphic(monster->getGraphicId()) ||
            !inArea(monster, radius))
            continue;
        sendSpellAttackTo(monster);
        hurt(monster, amount_, target_);
        // hurt broadcasts no points for a kill, so the 0 is sent here.
        if (monster->isDead()) voice()->broadcastBodyPoints(monster->getSpriteId(), 0);
    }
}

int SpellCast::dividedDamage() {
    if (playerKillingRefuses()) return 0;
    const int radius = spellValue(n_, 4);
    const bool spareHeroes = sparesHeroes();
    Region* region = target_->getRegion();
    auto countsHero = [&](Hero* h) {
        return !spareHeroes && h != caster_ && h != target_ && inArea(h, radius);
    };
    auto countsMonster = [&](Monster* m) { return m != target_ && inArea(m, radius); };
    // Starts at 1 for the target, which both tests leave out. The whole count is made before the
    // first blow, so that deaths on the way do not change the share.
    int count = 1;
    PtrListItem* c;
    for (Hero* h = region ? region->firstHero(c) : nullptr; h; h = region->nextHero(c))
        if (countsHero(h)) count++;
    for (Monster* m = region ? region->firstMonster(c) : nullptr; m; m = region->nextMonster(c))
        if (countsMonster(m)) count++;
    const int share = dividedDamageShare(amount_, count);

    followUp();
    tellCastAt(monsterTarget_);
    if (heroTarget_ && !spareHeroes) {
        sendSpellAttackTo(target_);
        // No attacker is named, since hurt uses one only to tell a monster's brain.
        hurt(target_, share, nullptr);
    } else if (monsterTarget_) {
        sendSpellAttackTo(target_);
        // The monster target is treated as in areaDamageSparing: killed here if the share is
        // enough, otherwise only told and shown. The others in the area lose their share directly
        // below.
        if (int64_t{target_->getBodyPoints()} - share <= 0) {
            killMonster(monsterTarget_);
        } else {
            tellMagicDamage(monsterTarget_, target_, share);
            broadcastBody(target_);
        }
    }
    for (Hero* h = region ? region->firstHero(c) : nullptr; h;) {
        Hero* hero = h;
        h = region->nextHero(c);
        if (!countsHero(hero) || hero->isDead()) continue;
        sendSpellAttackTo(hero);
        hurt(hero, share, nullptr);
    }
    for (Monster* m = region ? region->firstMonster(c) : nullptr; m;) {
        Monster* monster = m;
        m = region->nextMonster(c);
        if (!countsMonster(monster) || monster->isDead()) continue;
        sendSpellAttackTo(monster);
        hurt(monster, share, target_);
    }
    return 1;
}

}  // namespace

SpellFamilyRow spellFamilyOf(int spell) {
    // Numbers outside the table get a default row, as does a number that no range holds.
    if (spell < 0 || spell > LAST_FAMILY_SPELL) return {};
    for (const FamilyRange& r : FAMILIES)
        if (spell >= r.first && spell <= r.last) return {r.family, r.gates};
    return {};
}

// The working values live in one SpellCast made for this call, so nothing is carried from one cast
// to the next.
int castSpell(int spell, Hero* caster, Entity* target) {
    return SpellCast(spell, caster, target).run();
}

// 1 means that the spell goes through and 0 that it was resisted. Casters of classes other than
// reaver and mentor are never resisted, nor is a call without caster or target.
int checkSpellResist(Hero* caster, Entity* target) {
    if (!caster || !target) return 1;
    const int cls = caster->getCharacterClass();
    if (cls != CLASS_REAVER && cls != CLASS_MENTOR) return 1;
    const int roll = QEL_Random::range(0, 100);
    int64_t margin = caster->base().concentration;
    if (Hero* hero = target->asHero()) margin -= hero->base().concentration;
    if (Monster* monster = target->asMonster()) margin -= monster->getConcentrationMod();
    // With a concentration of 70 against 40 the margin is 30, so rolls 0 to 29 of 0..100 go
    // through. A margin of 0 or less always fails, and one above 100 always succeeds.
    if (roll < margin) return 1;
    if (ServedClient* client = caster->getClient()) {
        int x, y;
        caster->getXY(x, y);
        MsgBuffer& b = *client->msgBuffer();
        b.putByte(MsgType::SPELL_RESISTED);
        b.pushInt(RESIST_SOUND);
        b.pushInt(x);
        b.pushInt(y);
        b.send();
    }
    return 0;
}

void applySpellStatChange(Entity* entity, int spell, int m, int change, int seconds) {
    // Both heroes and monsters get the change, but the timed effect and the stat message below are
    // for heroes alone. A stat outside 0..6 or a change that addToSpellStat reports as 0 ends the
    // call.
    if (!entity || m < 0 || m > 6 || !addToSpellStat(entity, m, change)) return;
    Hero* hero = entity->asHero();
    if (!hero) return;
    (new MagicSpellEffect(hero, MagicSpellEffect::STAT_CHANGE, spell, m, change))->start(seconds);
    hero->recalcStats(0);
    hero->sendStats();
}

int dividedDamageShare(int amount, int count) {
    if (count < 1) count = 1;
    // Rounded up: 100 among 3 is 102 / 3 = 34. The result is then held between 1 and 75, so 1000
    // among 4 gives 75 instead of 250, and an amount of 0 still gives 1.
    const int64_t share = (int64_t{amount} + count - 1) / count;
    return static_cast<int>(std::clamp<int64_t>(share, 1, DIVIDED_SHARE_LIMIT));
}
